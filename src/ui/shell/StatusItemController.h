#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace quorvel {
class AppSettings;
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelController;
class Updater;

// What the tray icon needs of its surroundings; tests replace the parts they must control.
struct StatusItemEnvironment {
    // Whether a tray host runs; null: Qt's answer.
    std::function<bool()> trayAvailable;
    // How often to look for a tray host while none runs.
    std::chrono::milliseconds trayPoll{2000};
    // Whether Control is held now; null: Qt's answer.
    std::function<bool()> controlHeld;
    // Whether to make a real tray icon (tests of the menu alone make none).
    bool makeTrayIcon = true;
};

// The tray icon: a microphone that is red and filled while a dictation runs. A left click starts or
// stops a panel dictation; a right click, or a left click with Control held, opens the menu at the icon
// (at the pointer where the tray tells no place). The menu is never attached to the icon, so the tray
// host cannot open it by itself; its titles and enabling are set each time it opens.
// Without a tray host it says so in the log, shows the panel once and takes the tray when one appears.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    StatusItemController(DictationController &dictation, AppSettings &settings, PanelController &panel,
                         Updater &updater, StatusItemEnvironment environment = {}, QObject *parent = nullptr);
    ~StatusItemController() override;

    // Installed by the application: ends the program (after ending a running dictation).
    std::function<void()> onQuit;

    // Sets the icon, tool tip and accessible text for the dictation's phase.
    void refreshIcon();
    // Sets the titles and enabling of the menu's dynamic items; runs each time the menu opens.
    void refreshMenu();
    // A click on the icon.
    void clicked(Qt::MouseButton button, bool controlHeld);
    // Opens the menu at `at` (global), after refreshing it.
    void popUpMenu(QPoint at);

    QMenu *menu() const { return m_menu.get(); }
    QAction *toggleItem() const { return m_toggleItem; }
    QAction *panelItem() const { return m_panelItem; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    bool showsBusyIcon() const { return m_busyIcon; }
    QString toolTip() const;
    QString accessibleDescription() const { return m_accessibleDescription; }
    // True while no tray host runs and the controller waits for one.
    bool isLookingForTray() const { return m_trayPoll.isActive(); }
    // The icons of the two looks.
    static QIcon idleIcon();
    static QIcon busyIcon();

private:
    void buildMenu();
    void activated(QSystemTrayIcon::ActivationReason reason);
    void watchForTray();
    QPoint menuPosition() const;
    void toggleDictation();
    void showPanel();
    void openSettings();

    DictationController &m_dictation;
    AppSettings &m_settings;
    PanelController &m_panel;
    Updater &m_updater;
    StatusItemEnvironment m_environment;

    std::unique_ptr<QMenu> m_menu;
    QAction *m_toggleItem = nullptr;
    QAction *m_panelItem = nullptr;
    QPointer<QSystemTrayIcon> m_tray;
    QTimer m_trayPoll;
    bool m_busyIcon = false;
    QString m_accessibleDescription;
};

} // namespace quorvel::ui
