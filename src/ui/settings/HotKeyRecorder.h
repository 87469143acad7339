#pragma once

#include "core/hotkeys/HotKey.h"
#include "ui/controls/PlainButton.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QKeyEvent;
class QWindow;

namespace quorvel {
class HotKeyCenter;
}

namespace quorvel::ui {

class DelayedCalls;
class PanelState;

// The setting a shortcut field shows and writes.
struct HotKeyBinding {
    std::function<HotKey()> get;
    std::function<void(const HotKey &)> set;
};

// The shortcut field of the settings: shows a global hot key and, after a click, records the next
// combination pressed. It records while the panel state's `recordingHotKey` is its identifier, so only
// one field records at a time; while any field records the global hot keys are paused.
//
// While recording every key press of the application is swallowed (and the shortcut-override phase
// before it, so no shortcut fires). Keys are taken by position: the event's X key code is mapped to the
// application's key codes, so the same key is recorded whatever layout is active. Super is ⌘, Alt is
// ⌥; AltGr counts as no modifier; a modifier pressed alone is no candidate.
//
// Plain Escape ends recording without a change. A combination without ⌘, ⌥ or ⌃ (Super, Alt, Ctrl)
// that is not one of F1 to F20 is refused; otherwise `reject` decides: a text refuses the candidate and
// is shown for 1.6 s while recording goes on, none accepts it: recording ends, the global keys come
// back, and then the candidate is written through the binding.
//
// Recording also ends when the field's window loses the keyboard to another window (a menu of the
// application opening does not count), when the field is hidden or destroyed, and when the window has
// not got the keyboard shortly after the start (a window manager that refused it).
class HotKeyRecorder : public PlainButton {
    Q_OBJECT
public:
    using Rule = std::function<std::optional<QString>(const HotKey &candidate)>;

    struct Timing {
        // How long a refusal stays.
        std::chrono::milliseconds rejection{1600};
        // How long the window may take to get the keyboard after a start.
        std::chrono::milliseconds keyboardWait{500};
    };

    // `state`, `center` and `delays` outlive the field.
    HotKeyRecorder(HotKeyBinding hotKey, QString id, PanelState &state, Rule reject, HotKeyCenter &center,
                   DelayedCalls &delays, Timing timing, QWidget *parent = nullptr);
    // With the shared hot-key center, real timers and the standard times.
    HotKeyRecorder(HotKeyBinding hotKey, QString id, PanelState &state, Rule reject, QWidget *parent = nullptr);
    ~HotKeyRecorder() override;

    QString id() const { return m_id; }
    bool isRecording() const;
    // What the field shows: the refusal, "Нажмите сочетание…" while recording, else the key's name.
    QString shownText() const;
    std::optional<QString> rejection() const { return m_rejection; }

    void toggle();
    void start();
    void stop();
    // Shows the bound key again (the setting changed elsewhere).
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int fieldMinimumWidth = 120;
    static constexpr int fieldHeight = 26;
    static constexpr double textSize = 12;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void recordingChanged();
    void focusWindowChanged(QWindow *window);
    void checkKeyboard();
    void installMonitor();
    void removeMonitor();
    void handleKeyDown(const QKeyEvent &event);
    void showRejection(const QString &text);
    void updateLook();
    bool windowHasKeyboard() const;

    HotKeyBinding m_hotKey;
    QString m_id;
    PanelState &m_state;
    Rule m_reject;
    HotKeyCenter &m_center;
    DelayedCalls &m_delays;
    Timing m_timing;
    bool m_monitor = false;
    std::optional<QString> m_rejection;
    // Counts the starts, so a keyboard check of an earlier recording does nothing.
    quint64 m_starts = 0;
};

} // namespace quorvel::ui
