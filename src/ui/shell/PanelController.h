#pragma once

#include "ui/controls/FloatingPanel.h"
#include "ui/shell/PanelScreens.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace quorvel {
class DefaultsStore;
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelState;

// Owns the application's one floating panel: makes it on first show, places it, keeps its least size in
// step with what it shows, widens it for the history sidebar, enlarges it for the settings and gives the
// size back afterwards, grows it downwards when a view asks, and answers Escape. It installs the panel
// state's window callbacks (sidebar, settings, height, keyboard) and holds itself weakly in them.
// Main thread only.
class PanelController : public QObject {
    Q_OBJECT
public:
    // The key the frame is kept under in the defaults store.
    static inline const QString frameKey = QStringLiteral("QuorvelPanel.v2");

    // Makes the panel's content; the panel owns what it returns.
    using ContentFactory = std::function<QWidget *(QWidget *parent)>;

    // With `persistsFrame` the frame is restored from and saved in `defaults`; without it every new panel
    // is placed at the default place. `screens` null: Qt's screens. All references outlive the controller.
    PanelController(DictationController &dictation, PanelState &state, DefaultsStore &defaults, bool persistsFrame,
                    std::unique_ptr<PanelScreens> screens = nullptr, QObject *parent = nullptr);
    ~PanelController() override;

    // The content of a panel made from now on; a plain placeholder page until it is set.
    void setContentFactory(ContentFactory factory);

    // Notes the application in front as the dictation's context, refreshes the trust flag, makes the panel
    // on first use and shows it in front without taking the keyboard.
    void show();
    // The panel, or null before the first show. It is never destroyed before the controller.
    FloatingPanel *panel() const { return m_panel; }
    PanelState &state() const { return m_state; }

    // The panel state's callbacks; each does nothing before the panel exists.
    void sidebarChanged(bool open);
    void settingsChanged(bool showing);
    void growToHeight(double height);
    // Makes the panel, when it exists, the window that receives the keyboard. Otherwise the panel takes it
    // only on a click into an editable text view: a click on a button or on the background leaves it with
    // the application the user works in (FloatingPanel::refuseKeyboardUntilAsked).
    void takeKeyboard();
    // Escape in the panel: cancels a busy dictation, else drops a pending action, else closes the mode
    // editor, else leaves the settings, else hides the panel.
    void handleEscape();

    // The frame remembered on entering the settings (tests look at it).
    std::optional<QRect> frameBeforeSettings() const { return m_frameBeforeSettings; }
    // The least size the user may resize the panel to now (tests look at it).
    QSize leastSize() const { return m_minimumSize; }
    bool isAnimating() const;

private:
    FloatingPanel *makePanel();
    void setSettings(bool showing);
    void updateMinSize();
    void expandForSidebar(bool animated);
    void placeDefault();
    void animateFrame(const QRect &frame, std::function<void()> completion = {});
    // The frame the panel ends at once the running frame change is done: where each new change starts
    // from, so that the frame depends only on what the panel shows, not on what was moving.
    QRect settledFrame() const;
    void applyFrame(const QRect &frame);
    std::optional<QRect> restoredFrame() const;
    void frameChangedByOthers(const QRect &before);
    void scheduleSave();
    void saveFrame();
    bool needsKeyboard(QObject *receiver) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    DictationController &m_dictation;
    PanelState &m_state;
    DefaultsStore &m_defaults;
    const bool m_persistsFrame;
    std::unique_ptr<PanelScreens> m_screens;
    ContentFactory m_contentFactory;

    QPointer<FloatingPanel> m_panel;
    std::optional<QRect> m_frameBeforeSettings;
    QSize m_minimumSize;
    QPointer<QVariantAnimation> m_animation;
    std::function<void()> m_completion;
    // True while the controller sets the frame itself, so the resize watch leaves it alone.
    bool m_settingFrame = false;
    QRect m_lastFrame;
    bool m_savesFrame = false;
    QTimer m_saveTimer;
};

} // namespace quorvel::ui
