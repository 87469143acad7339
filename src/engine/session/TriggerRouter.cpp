/*
 * Decides each dictation's kind from the timing of the trigger. A press starts a pending dictation
 * and arms a hold timer; if the trigger is still down when it fires, the dictation becomes quick,
 * while a release before that makes it a panel dictation. m_pressConsumed marks a press that only
 * stopped a running dictation, so that its release does nothing. Mouse button events reach press
 * and release through guarded handlers set in the constructor.
 */
#include "engine/session/TriggerRouter.h"

#include "core/settings/AppSettings.h"

#include <QPointer>

namespace quorvel {

TriggerRouter::TriggerRouter(TriggerTarget &dictation, AppSettings &settings, std::shared_ptr<MouseTrigger> mouse,
                             std::function<bool()> isTrusted, TriggerTiming timing, QObject *parent)
    : QObject(parent), m_dictation(dictation), m_settings(settings), m_mouse(std::move(mouse)),
      m_isTrusted(std::move(isTrusted)), m_timing(std::move(timing))
{
    // A timing without a source falls back to Qt's timers, so press can always arm the hold timer.
    if (!m_timing.timers)
        m_timing.timers = TimerSource::qt();
    if (m_mouse) {
        // The handlers hold a QPointer, so a mouse event that comes after the router is gone is
        // dropped.
        QPointer<TriggerRouter> self(this);
        m_mouse->setHandlers({[self] {
                                  if (self)
                                      self->press();
                              },
                              [self] {
                                  if (self)
                                      self->release();
                              }});
    }
}

TriggerRouter::~TriggerRouter()
{
    if (m_mouse) {
        m_mouse->stop();
        m_mouse->setHandlers({});
    }
}

void TriggerRouter::press()
{
    if (m_triggerDown) {
        // A repeat of a held trigger while its dictation runs; once none runs, the release was lost.
        if (m_dictation.isBusy())
            return;
        forgetTrigger();
    }
    m_triggerDown = true;
    m_pressConsumed = false;
    if (m_dictation.isBusy()) {
        // A press during a pending or panel dictation stops it, while a quick one is left for its
        // release to stop; either way the press is consumed.
        if (m_dictation.kind() != DictationKind::quick)
            m_dictation.stopSession();
        m_pressConsumed = true;
        return;
    }
    m_dictation.start(DictationKind::pending);
    // Armed whether or not the start made a new dictation.
    m_holdTimer = std::make_unique<QObject>();
    QPointer<TriggerRouter> self(this);
    m_timing.timers->runAfter(m_timing.hold, m_holdTimer.get(), [self] {
        if (self)
            self->holdFired();
    });
}

void TriggerRouter::holdFired()
{
    // With a 300 ms hold, a press held for 400 ms turns the dictation quick here, and the release
    // then stops it.
    if (m_triggerDown)
        m_dictation.resolveKind(DictationKind::quick);
}

void TriggerRouter::release()
{
    m_triggerDown = false;
    // Dropping the context cancels the hold timer: a press released at 200 ms leaves the dictation
    // pending, and the switch below makes it a panel dictation.
    m_holdTimer.reset();
    if (m_pressConsumed)
        return;
    switch (m_dictation.kind()) {
    case DictationKind::pending:
        m_dictation.resolveKind(DictationKind::panel);
        return;
    case DictationKind::panel:
        return;
    case DictationKind::quick:
        m_dictation.stopSession();
        return;
    }
}

void TriggerRouter::quickKeyReleased()
{
    // Unlike release, it does not drop the hold timer and does not check whether the press was
    // consumed.
    m_triggerDown = false;
    if (m_dictation.kind() == DictationKind::quick)
        m_dictation.stopSession();
}

void TriggerRouter::forgetTrigger()
{
    m_triggerDown = false;
    m_pressConsumed = false;
    m_holdTimer.reset();
}

void TriggerRouter::start()
{
    stop();
    const std::optional<int> button = m_settings.mouseButton();
    // With no button set, no mouse backend, or no trust, the trigger stays removed by the stop
    // above.
    if (!button || !m_mouse || !m_isTrusted || !m_isTrusted())
        return;
    // Set before the attempt, so mouseButton reports the last button tried even when the system
    // refuses it.
    m_mouseButton = *button;
    // A refused button leaves no mouse trigger and says nothing; the hot keys keep working.
    m_mouseInstalled = m_mouse->start(*button);
}

void TriggerRouter::stop()
{
    // A trigger held across a reinstallation may never report its release.
    forgetTrigger();
    // Only a trigger this router installed is stopped.
    if (m_mouse && m_mouseInstalled)
        m_mouse->stop();
    m_mouseInstalled = false;
}

} // namespace quorvel
