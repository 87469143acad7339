#pragma once

#include "base/async/TaskHandle.h"
#include "platform/AccessibilityFocus.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <optional>

class QDBusMessage;

namespace quorvel::linux_desktop {

// The focused element from AT-SPI, the desktop's accessibility layer. The accessibility bus has no
// question "what has the focus", so the tracker listens to the focus changes that applications
// announce once someone has registered for them, and asks the last focused element for its role
// when asked. Every D-Bus call is asynchronous with a short time-out.
//
// Applications announce focus only while their accessibility support is on: GTK applications by
// default, Qt applications when the session's accessibility is enabled (org.a11y.Status) or
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set. Where nothing is announced, no field counts as secure.
class AtspiAccessibilityFocus final : public QObject, public AccessibilityFocus {
    Q_OBJECT
public:
    explicit AtspiAccessibilityFocus(std::chrono::milliseconds callLimit = std::chrono::milliseconds(250),
                                     QObject *parent = nullptr);
    ~AtspiAccessibilityFocus() override;

    QCoro::Task<std::optional<FocusedElement>> focusedElement() override;

    // Connected to the accessibility bus and registered for focus changes.
    bool isListening() const { return m_listening; }
    // An element announced that it took the focus.
    bool knowsFocus() const { return m_focus.has_value(); }

signals:
    void listeningChanged();

private slots:
    void stateChanged(const QDBusMessage &message);

private:
    struct Element {
        QString service;
        QString path;
    };

    QCoro::Task<void> start();
    QCoro::Task<QDBusMessage> call(QDBusConnection connection, QDBusMessage message, std::chrono::milliseconds limit);

    std::chrono::milliseconds m_callLimit;
    std::optional<QDBusConnection> m_bus;
    QString m_busName;
    bool m_listening = false;
    std::optional<Element> m_focus;
    TaskHandle<> m_starting;
};

} // namespace quorvel::linux_desktop
