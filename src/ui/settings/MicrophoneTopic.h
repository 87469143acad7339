#pragma once

#include "engine/audio/Microphone.h"
#include "ui/settings/TopicScroll.h"

#include <QList>

#include <functional>
#include <optional>

class QMenu;

namespace quorvel {
class AppSettings;
}

namespace quorvel::ui {

class SettingsMenuButton;

// The microphone page of the settings: a menu of the default microphone and the microphones that are
// not built in; the choice goes to the settings at once. The list is read each time the page is shown.
class MicrophoneTopic : public TopicScroll {
    Q_OBJECT
public:
    using DeviceList = std::function<QList<InputDevice>()>;

    // `listDevices` gives the microphones in the sound server's order (inputDevices() in the application).
    MicrophoneTopic(AppSettings &settings, DeviceList listDevices, QWidget *parent = nullptr);
    // Over the sound server's list.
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
    SettingsMenuButton *menuButton() const { return m_menu; }
    // A fresh menu of the current entries, as a click opens it.
    QMenu *makeMenu() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showTitle();

    AppSettings &m_settings;
    DeviceList m_listDevices;
    QList<InputDevice> m_devices;
    SettingsMenuButton *m_menu = nullptr;
};

} // namespace quorvel::ui
