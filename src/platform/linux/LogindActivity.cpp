/*
 * Holds a logind idle inhibitor for each activity that is begun. begin sends Inhibit
 * asynchronously and returns a shared Inhibitor as the token. The reply handler stores the
 * descriptor unless end already ran. end marks the token ended and drops any descriptor it holds.
 */
#include "platform/linux/LogindActivity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <optional>

namespace quorvel {

namespace {

// One inhibitor: its descriptor once logind answered; closing it (by dropping it) releases it.
struct Inhibitor {
    std::optional<QDBusUnixFileDescriptor> descriptor;
    bool ended = false;
};

} // namespace

LogindActivity::LogindActivity(QDBusConnection bus, QString service)
    : m_bus(std::move(bus)), m_service(std::move(service))
{
}

ProcessActivity::Token LogindActivity::begin(const QString &reason)
{
    // Without a connected bus the token is null, and end does nothing with it.
    if (!m_bus.isConnected())
        return nullptr;
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << QStringLiteral("Quorvel") << reason << QStringLiteral("block");
    auto inhibitor = std::make_shared<Inhibitor>();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    // The lambda shares ownership of the Inhibitor, so the reply still finds it after end ran or
    // after the caller dropped the token.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [inhibitor](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // An error (no logind, not allowed) leaves the activity empty; the dictation goes on.
        if (reply.isError() || inhibitor->ended)
            return;
        inhibitor->descriptor = reply.value();
    });
    return inhibitor;
}

void LogindActivity::end(const Token &token)
{
    auto inhibitor = std::static_pointer_cast<Inhibitor>(token);
    if (!inhibitor)
        return;
    // Setting ended keeps a reply that arrives later from storing its descriptor, so that
    // descriptor is never held.
    inhibitor->ended = true;
    inhibitor->descriptor.reset();
}

} // namespace quorvel
