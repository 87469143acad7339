/*
 * Registers the dictation's global keys, as the settings give them, with the hot-key center, and
 * unregisters them again. install first drops any earlier registrations. It then registers either
 * one combined key whose press and release both go to the router, or two keys: one that toggles
 * the dictation, and one that starts a quick dictation on its press and notifies the router on its
 * release. Each registration result is kept in m_registered, refused ones included as none.
 * uninstall, which the destructor also runs, hands every kept result back to the center.
 */
#include "engine/session/DictationHotKeys.h"

#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "engine/session/TriggerRouter.h"

namespace quorvel {

DictationHotKeys::DictationHotKeys(HotKeyCenter &center, AppSettings &settings, TriggerRouter &router,
                                   TriggerTarget &dictation)
    : m_center(center), m_settings(settings), m_router(router), m_dictation(dictation)
{
}

DictationHotKeys::~DictationHotKeys()
{
    uninstall();
}

QStringList DictationHotKeys::install()
{
    uninstall();
    QStringList refused;
    auto add = [&](const HotKey &key, std::function<void()> release, std::function<void()> press) {
        const std::optional<quint32> id = m_center.registerHotKey(key, std::move(release), std::move(press));
        if (!id)
            refused << key.displayString();
        // A refused key is still stored, as none, so that uninstall walks the same list that
        // install built; only its display string goes to the caller for the conflict message.
        m_registered << id;
    };
    // The router, this object and the dictation outlive the registrations, which go with this object.
    const HotKey record = m_settings.recordHotKey();
    const HotKey quick = m_settings.quickHotKey();
    if (record == quick) {
        add(
            record, [this] { m_router.release(); }, [this] { m_router.press(); });
    } else {
        add(record, {}, [this] { m_dictation.toggle(); });
        add(
            quick, [this] { m_router.quickKeyReleased(); }, [this] { quickKeyPressed(); });
    }
    return refused;
}

void DictationHotKeys::uninstall()
{
    for (const std::optional<quint32> &id : std::as_const(m_registered))
        m_center.unregisterHotKey(id);
    m_registered.clear();
}

void DictationHotKeys::quickKeyPressed()
{
    // A trigger still down while no dictation runs has lost its release, as in the router.
    if (m_dictation.isBusy())
        return;
    // The router is told the trigger is down, so the quick key's release, routed to
    // quickKeyReleased, applies to this dictation.
    m_dictation.start(DictationKind::quick);
    m_router.setTriggerDown(true);
}

} // namespace quorvel
