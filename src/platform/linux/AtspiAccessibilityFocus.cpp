#include "platform/linux/AtspiAccessibilityFocus.h"

#include "base/async/TaskHandle.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPointer>
#include <QUuid>
#include <QtDebug>

namespace quorvel::linux_desktop {

namespace {

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// The event's name in its D-Bus form, the form toolkits match registrations against.
const QString focusEvent = QStringLiteral("Object:StateChanged:Focused");
// Starting the accessibility bus and its registry may take a while on first use; it runs in the
// background, so it gets far longer than the questions asked during a paste.
constexpr std::chrono::milliseconds startLimit{10000};
// ATSPI_ROLE_PASSWORD_TEXT.
constexpr quint32 passwordTextRole = 40;

} // namespace

AtspiAccessibilityFocus::AtspiAccessibilityFocus(std::chrono::milliseconds callLimit, QObject *parent)
    : QObject(parent), m_callLimit(callLimit)
{
    // start() catches everything and re-checks this object after each wait. The handle is a member, so
    // a tracker destroyed before the next turn cancels it and start() never runs on a dead object.
    m_starting = spawn([this] { return start(); });
}

AtspiAccessibilityFocus::~AtspiAccessibilityFocus()
{
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_busName);
}

QCoro::Task<QDBusMessage> AtspiAccessibilityFocus::call(QDBusConnection connection, QDBusMessage message,
                                                        std::chrono::milliseconds limit)
{
    QDBusPendingCall pending = connection.asyncCall(message, int(limit.count()));
    QDBusMessage reply = co_await pending;
    co_return reply;
}

QCoro::Task<void> AtspiAccessibilityFocus::start()
{
    QPointer<AtspiAccessibilityFocus> self(this);
    try {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            co_return;
        QCoro::Task<QDBusMessage> asking =
            call(session,
                 QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                 startLimit);
        const QDBusMessage address = co_await asking;
        if (!self || address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
            co_return;

        m_busName = QStringLiteral("quorvel-a11y-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().at(0).toString(), m_busName);
        m_bus = bus;
        if (!bus.isConnected())
            co_return;
        // D-Bus signals can only be connected by name; the slot takes the whole message so that
        // both signatures of the event (older and newer registries) arrive.
        bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                    this, SLOT(stateChanged(QDBusMessage)));

        QDBusMessage registration =
            QDBusMessage::createMethodCall(registryService, QStringLiteral("/org/a11y/atspi/registry"),
                                           QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        // No application named: the focus changes of every application.
        registration << focusEvent << QStringList() << QString();
        QCoro::Task<QDBusMessage> registering = call(bus, registration, startLimit);
        QDBusMessage registered = co_await registering;
        if (!self)
            co_return;
        if (registered.type() == QDBusMessage::ErrorMessage) {
            // Registries before at-spi2-core 2.36 take the event alone.
            registration.setArguments({focusEvent});
            QCoro::Task<QDBusMessage> again = call(bus, registration, startLimit);
            registered = co_await again;
            if (!self)
                co_return;
        }
        m_listening = registered.type() == QDBusMessage::ReplyMessage;
        emit listeningChanged();
    } catch (const std::exception &error) {
        qWarning("Accessibility bus unavailable: %s", error.what());
    }
}

void AtspiAccessibilityFocus::stateChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("focused"))
        return;
    const Element element{message.service(), message.path()};
    if (arguments.at(1).toInt() != 0)
        m_focus = element;
    else if (m_focus && m_focus->service == element.service && m_focus->path == element.path)
        m_focus.reset();
}

QCoro::Task<std::optional<FocusedElement>> AtspiAccessibilityFocus::focusedElement()
{
    if (!m_bus || !m_focus)
        co_return std::nullopt;
    QPointer<AtspiAccessibilityFocus> self(this);
    const Element element = *m_focus;
    const QDBusConnection bus = *m_bus;
    QCoro::Task<QDBusMessage> asking = call(
        bus,
        QDBusMessage::createMethodCall(element.service, element.path, accessibleInterface, QStringLiteral("GetRole")),
        m_callLimit);
    // The role's name goes out with the role: one round trip to the application, not two. Both
    // answers are awaited, so that no call is left waiting on a task that is gone.
    QCoro::Task<QDBusMessage> naming =
        call(bus,
             QDBusMessage::createMethodCall(element.service, element.path, accessibleInterface,
                                            QStringLiteral("GetRoleName")),
             m_callLimit);
    const QDBusMessage role = co_await asking;
    const QDBusMessage name = co_await naming;
    if (!self || role.type() != QDBusMessage::ReplyMessage || role.arguments().isEmpty())
        co_return std::nullopt;
    FocusedElement focused;
    focused.isPasswordField = role.arguments().at(0).toUInt() == passwordTextRole;
    if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
        focused.role = name.arguments().at(0).toString();
    co_return focused;
}

} // namespace quorvel::linux_desktop
