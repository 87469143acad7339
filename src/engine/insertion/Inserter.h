#pragma once

#include "base/Clock.h"
#include "base/async/SerialQueue.h"
#include "engine/insertion/InsertOutcome.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvel {

// How long the inserter waits; tests shorten them or give a manual clock and sleep.
struct InserterTiming {
    std::chrono::milliseconds restoreDelay{500};
    // The saved contents never come back before the program the keystroke went to has taken the pasted
    // text (a loaded machine can be slow to handle the keystroke, and the text would be lost); the
    // clipboard is asked every `restorePoll` after the delay, until this long after the keystroke.
    std::chrono::milliseconds restoreLimit{5000};
    std::chrono::milliseconds restorePoll{30};
    std::chrono::milliseconds modifiersDeadline{1500};
    std::chrono::milliseconds modifiersPoll{30};
    // The monotonic clock the deadline is measured on, and the sleep that waits on it; the defaults
    // are the system's.
    const Clock *clock = nullptr;
    std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)> sleep;
};

// Delivers a quick dictation's text into the application in front: it saves the clipboard, writes
// the text there marked as transient, posts the paste keystroke and puts the saved contents back a
// moment later, once the text was taken, unless something else was copied meanwhile. When pasting
// is not possible or not safe it only copies the text and says why. Main thread only.
class Inserter : public QObject {
    Q_OBJECT
public:
    // The inserter's whole contact with the system; every callback runs on the main thread.
    struct Environment {
        std::shared_ptr<Pasteboard> pasteboard;
        // Synthetic input reaches other applications.
        std::function<bool()> isTrusted;
        // The focused element is a password field; any failure counts as not.
        std::function<QCoro::Task<bool>()> focusedFieldIsSecure;
        // The process of the application in front; none when there is none.
        std::function<std::optional<qint32>()> frontmostApp;
        // This program's process: a text is never pasted into its own windows (it is copied instead,
        // as when another application came to the front). None: every process may receive it.
        std::optional<qint32> ownProcess;
        // Shift, Control, Alt or Super is held (lock keys do not count).
        std::function<bool()> modifiersHeld;
        // Posts the paste keystroke to the application in front.
        std::function<void()> pressPaste;
    };

    using Timing = InserterTiming;

    using Completion = std::function<void(InsertOutcome)>;

    explicit Inserter(Environment env, Timing timing = {}, QObject *parent = nullptr);
    ~Inserter() override;

    // The process-wide inserter, made on first use with the environment installed before; without
    // one it only copies (no window system to paste into) and says so in the log.
    static Inserter &shared();
    // Once per process, before the shared inserter is made (the application's start-up does it);
    // a second call, or one after shared(), ends the process.
    static void installSharedEnvironment(Environment env);

    // Delivers `text`. `expectedProcess` is the application that was in front when the recording
    // stopped; none compares no applications. The completion runs exactly once on the main thread:
    // before this returns when synthetic input is not available, later otherwise.
    void insert(const QString &text, std::optional<qint32> expectedProcess, Completion completion);

    // True once no modifier is held, false when they are still held at the deadline.
    QCoro::Task<bool> waitForModifiers();
    // The paste with save and restore.
    QCoro::Task<void> paste(const QString &text);

    // Whether synthetic input reaches other applications now.
    bool isTrusted() const { return m_env.isTrusted(); }

    // Whether a restore is still waiting.
    bool hasPendingRestore() const { return m_pending != nullptr; }

private:
    struct PendingRestore;

    QCoro::Task<void> deliver(QString text, std::optional<qint32> expectedProcess, Completion completion,
                              std::stop_token stop);
    // The paste; with `unlessSecure`, none when the focused field is a password field (false).
    QCoro::Task<bool> pasteNow(QString text, bool unlessSecure);
    QCoro::Task<void> restoreLater(std::shared_ptr<PendingRestore> restore);
    void copyOnly(const QString &text);

    Environment m_env;
    Timing m_timing;
    std::shared_ptr<PendingRestore> m_pending;
    // A paste awaits the clipboard's snapshot; pastes run one after the other so two never interleave.
    SerialQueue m_pastes;
    std::stop_source m_lifetime;
};

// A copy of everything the pasteboard holds, every format with its bytes, in the owner's order.
QCoro::Task<QList<PasteboardItem>> snapshotPasteboard(Pasteboard &pasteboard);

// The entry a paste writes: the text as plain text, marked for clipboard tools as transient and not
// to be kept in their histories.
PasteboardItem transientTextItem(const QString &text);

} // namespace quorvel
