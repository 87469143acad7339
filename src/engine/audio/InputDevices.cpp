/*
 * Turns the shared sound-server connection's source listing into InputDevice values and picks a
 * capture device from them. inputDevices and chooseInputDevice block the caller up to listingLimit
 * through currentListing. knownInputDevices reads the live listing under the connection's lock, or
 * else the copy listInputDevices last stored. listInputDevices registers with whenReady and
 * finishes on the main thread through a queued call. chooseAmong holds the selection rule apart
 * from any listing, so it can be applied to one already at hand.
 */
#include "engine/audio/InputDevices.h"

#include "engine/audio/PulseConnection.h"

#include "base/async/SharedResult.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

// The longest the blocking calls wait for the server before treating it as absent.
constexpr std::chrono::seconds listingLimit{1};

// The last listing the main thread got, kept when the server is lost. Main thread only.
std::optional<QList<InputDevice>> &lastListing()
{
    static std::optional<QList<InputDevice>> listing;
    return listing;
}

// Keeps the server's order; each uid is the source's name decoded from UTF-8.
QList<InputDevice> describe(const PulseConnection::Listing &listing)
{
    QList<InputDevice> devices;
    for (const PulseConnection::Source &source : listing.sources)
        devices.append(InputDevice{QString::fromUtf8(source.name), source.description, isBuiltInSource(source.name)});
    return devices;
}

} // namespace

bool isBuiltInSource(const QByteArray &id)
{
    // Only these two ALSA bus prefixes count, so "alsa_input.usb-…" and "bluez_input.…" give
    // false.
    return id.startsWith("alsa_input.pci-") || id.startsWith("alsa_input.platform-");
}

QList<InputDevice> inputDevices()
{
    const std::optional<PulseConnection::Listing> listing = PulseConnection::shared().currentListing(listingLimit);
    // No listing within the limit gives an empty list, not an error.
    return listing ? describe(*listing) : QList<InputDevice>();
}

std::optional<QList<InputDevice>> knownInputDevices()
{
    PulseConnection &connection = PulseConnection::shared();
    {
        // Held only while the loop's own callbacks run, which never wait for the server.
        PulseConnection::Locker locker(connection);
        if (connection.isReady())
            return describe(connection.listing());
    }
    // Reached when the connection is not ready; stays nullopt until listInputDevices has completed
    // once.
    return lastListing();
}

QCoro::Task<QList<InputDevice>> listInputDevices(std::stop_token stop)
{
    // Set on the main thread: the connection's callbacks run on its loop's thread (or at once, here,
    // when the listing is there) and only post what they read.
    SharedResult<QList<InputDevice>> answer;
    const auto deliver = [answer](QList<InputDevice> devices) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, devices]() mutable { answer.set(std::move(devices)); },
            Qt::QueuedConnection);
    };
    {
        PulseConnection &connection = PulseConnection::shared();
        PulseConnection::Locker locker(connection);
        // The failure callback delivers an empty list, so the task still ends instead of waiting
        // forever.
        connection.whenReady([deliver, &connection](pa_context *) { deliver(describe(connection.listing())); },
                             [deliver] { deliver({}); });
    }
    QCoro::Task<QList<InputDevice>> waiting = answer.wait(std::move(stop));
    QList<InputDevice> devices = co_await waiting;
    // Reached only after an answer, so the stored listing is replaced only by a real answer,
    // including the empty one a failed connection gives.
    lastListing() = devices;
    co_return devices;
}

std::optional<qsizetype> chooseAmong(const QList<InputDevice> &devices, const std::optional<QString> &saved,
                                     const std::optional<QString> &systemDefault)
{
    const auto indexWhere = [&](auto predicate) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (predicate(devices[i]))
                return i;
        }
        return std::nullopt;
    };
    if (saved) {
        if (auto index = indexWhere([&](const InputDevice &d) { return d.uid == *saved; }))
            return index;
    }
    // Example: devices [usb A, pci B], saved "gone", default "usb A": the saved lookup fails,
    // built-in B at index 1 is returned, and the default is never consulted.
    if (auto index = indexWhere([](const InputDevice &d) { return d.isBuiltIn; }))
        return index;
    if (systemDefault)
        return indexWhere([&](const InputDevice &d) { return d.uid == *systemDefault; });
    return std::nullopt;
}

std::optional<InputDevice> chooseInputDevice(const std::optional<QString> &saved)
{
    const std::optional<PulseConnection::Listing> listing = PulseConnection::shared().currentListing(listingLimit);
    if (!listing)
        return std::nullopt;
    const QList<InputDevice> devices = describe(*listing);
    const std::optional<qsizetype> index =
        chooseAmong(devices, saved,
                    listing->defaultSource ? std::optional(QString::fromUtf8(*listing->defaultSource)) : std::nullopt);
    if (!index)
        return std::nullopt;
    return devices[*index];
}

} // namespace quorvel
