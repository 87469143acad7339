#pragma once

#include "engine/badge/TimerSource.h"
#include "engine/session/TriggerTarget.h"
#include "platform/MouseTrigger.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class AppSettings;

// How long a press must be held to make a quick dictation; tests drive a manual timer source.
struct TriggerTiming {
    std::chrono::milliseconds hold{300};
    // Null: Qt's timers.
    std::shared_ptr<TimerSource> timers;
};

// Turns press, hold and release of the dictation trigger (the dictation key, or a spare mouse button)
// into dictations: a short press starts a panel dictation that goes on after the release, a hold of
// 0.3 s a quick one that stops on the release; a press while a dictation runs stops it. Main thread.
//
// A release can get lost (the key or button given back while held, the keyboard mapping changed).
// So that the router never ignores every later press, a press while the trigger is still down counts
// as a new press when no dictation is running any more, and start() and stop() forget a held trigger.
class TriggerRouter : public QObject {
    Q_OBJECT
public:
    // `mouse` may be null (no mouse trigger on this system); `isTrusted` tells whether the process
    // may take input devices (the inserter's check).
    TriggerRouter(TriggerTarget &dictation, AppSettings &settings, std::shared_ptr<MouseTrigger> mouse,
                  std::function<bool()> isTrusted, TriggerTiming timing = {}, QObject *parent = nullptr);
    ~TriggerRouter() override;

    void press();
    void release();
    // The separate quick key went up.
    void quickKeyReleased();
    // The hold timer's body.
    void holdFired();

    // (Re)installs the mouse trigger from the setting and the trust; called at launch and on every
    // change of the trust, the hot keys or the mouse button.
    void start();
    // Removes the mouse trigger.
    void stop();

    bool triggerDown() const { return m_triggerDown; }
    // The separate quick key marks its press here.
    void setTriggerDown(bool down) { m_triggerDown = down; }
    bool pressConsumed() const { return m_pressConsumed; }
    bool isHoldTimerArmed() const { return m_holdTimer != nullptr; }
    // The button of the installed mouse trigger as the setting numbers it; -1 before the first.
    int mouseButton() const { return m_mouseButton; }
    bool isMouseTriggerInstalled() const { return m_mouseInstalled; }

private:
    void forgetTrigger();

    TriggerTarget &m_dictation;
    AppSettings &m_settings;
    std::shared_ptr<MouseTrigger> m_mouse;
    std::function<bool()> m_isTrusted;
    TriggerTiming m_timing;

    // The hold timer lives while this context does.
    std::unique_ptr<QObject> m_holdTimer;
    bool m_triggerDown = false;
    bool m_pressConsumed = false;
    bool m_mouseInstalled = false;
    int m_mouseButton = -1;
};

} // namespace quorvel
