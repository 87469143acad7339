#pragma once

#include <QList>
#include <QStringList>

#include <optional>

namespace quorvel {

class AppSettings;
class HotKeyCenter;
class TriggerRouter;
class TriggerTarget;

// The global keys of dictation, as the settings name them. When the record and the quick key are the
// same combination it is the dictation key: one registration whose press and release go to the
// router. When they differ, the record key toggles a panel dictation, and the quick key starts a quick
// dictation on its press and stops it on its release. Main thread.
class DictationHotKeys {
public:
    DictationHotKeys(HotKeyCenter &center, AppSettings &settings, TriggerRouter &router, TriggerTarget &dictation);
    ~DictationHotKeys();
    DictationHotKeys(const DictationHotKeys &) = delete;
    DictationHotKeys &operator=(const DictationHotKeys &) = delete;

    // Gives back what it holds and registers the keys of the current settings. Answers the display
    // strings of the combinations the system refused, for the conflict message.
    QStringList install();
    void uninstall();

private:
    void quickKeyPressed();

    HotKeyCenter &m_center;
    AppSettings &m_settings;
    TriggerRouter &m_router;
    TriggerTarget &m_dictation;
    QList<std::optional<quint32>> m_registered;
};

} // namespace quorvel
