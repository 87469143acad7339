#include "engine/audio/InputDevices.h"

#include "engine/audio/PulseConnection.h"

namespace quorvel {

namespace {

constexpr std::chrono::seconds listingLimit{1};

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
    return id.startsWith("alsa_input.pci-") || id.startsWith("alsa_input.platform-");
}

QList<InputDevice> inputDevices()
{
    const std::optional<PulseConnection::Listing> listing = PulseConnection::shared().currentListing(listingLimit);
    return listing ? describe(*listing) : QList<InputDevice>();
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
