#pragma once

#include "base/async/TaskHandle.h"
#include "engine/audio/Microphone.h"
#include "ui/settings/TopicScroll.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

class QMenu;

namespace quorvel {
class AppSettings;
}

namespace quorvel::ui {

class SettingsMenuButton;

// The microphone page of the settings: a menu of the default microphone and the microphones that are
// not built in; the choice goes to the settings at once. The list is asked for each time the page is
// shown: the page shows at once with what is known and fills the list in when the sound server answers
// (the stored choice is never touched meanwhile).
class MicrophoneTopic : public TopicScroll {
    Q_OBJECT
public:
    // How the page learns the microphones, in the sound server's order.
    struct DeviceSource {
        // What is known without waiting; none when nothing is.
        std::function<std::optional<QList<InputDevice>>()> known;
        // The server's listing, when it answers.
        std::function<QCoro::Task<QList<InputDevice>>(std::stop_token)> list;

        // A server that has `devices` and answers at once (for pictures and tests).
        static DeviceSource fixed(QList<InputDevice> devices);
    };

    MicrophoneTopic(AppSettings &settings, DeviceSource devices, QWidget *parent = nullptr);
    // Over the sound server (knownInputDevices() and listInputDevices()).
    explicit MicrophoneTopic(AppSettings &settings, QWidget *parent = nullptr);

    // One entry of the menu: its title and the identifier it stores (none: the default microphone).
    struct Entry {
        QString title;
        std::optional<QString> uid;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The entries for a listing: the default one first, then the devices that are not built in.
    static QList<Entry> entries(const QList<InputDevice> &devices);
    // The title of the chosen device: its name when listed (built in or not), else the default's.
    static QString title(const QList<InputDevice> &devices, const std::optional<QString> &uid);
    // "Микрофон компьютера (по умолчанию)".
    static QString defaultTitle();

    QList<InputDevice> devices() const { return m_devices; }
    // The server's answer is awaited.
    bool isListing() const { return m_listing.isValid() && !m_listing.isFinished(); }
    SettingsMenuButton *menuButton() const { return m_menu; }
    // A fresh menu of the current entries, as a click opens it.
    QMenu *makeMenu() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> listDevices(QPointer<MicrophoneTopic> self, DeviceSource devices, std::stop_token stop);
    void showTitle();

    AppSettings &m_settings;
    DeviceSource m_source;
    QList<InputDevice> m_devices;
    TaskHandle<> m_listing;
    SettingsMenuButton *m_menu = nullptr;
};

} // namespace quorvel::ui
