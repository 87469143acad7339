#include "engine/insertion/Inserter.h"

#include "base/async/Cancelled.h"
#include "base/async/Sleep.h"
#include "base/async/TaskHandle.h"
#include "engine/insertion/ClipboardPasteboard.h"

#include <QPointer>
#include <QtDebug>

namespace quorvel {

// The contents to put back after a paste, and the change count the paste left.
struct Inserter::PendingRestore {
    QList<PasteboardItem> saved;
    qint64 changeCount = 0;
    std::stop_source stop;
};

namespace {

std::optional<Inserter::Environment> &installedEnvironment()
{
    static std::optional<Inserter::Environment> environment;
    return environment;
}

// Set once the shared inserter exists: its environment can no longer change.
bool &sharedInserterMade()
{
    static bool made = false;
    return made;
}

Inserter::Environment copyOnlyEnvironment()
{
    Inserter::Environment env;
    env.pasteboard = std::make_shared<ClipboardPasteboard>();
    env.isTrusted = [] { return false; };
    env.focusedFieldIsSecure = []() -> QCoro::Task<bool> { co_return false; };
    env.frontmostApp = [] { return std::optional<qint32>(); };
    env.modifiersHeld = [] { return false; };
    env.pressPaste = [] {};
    return env;
}

} // namespace

Inserter::Inserter(Environment env, Timing timing, QObject *parent)
    : QObject(parent), m_env(std::move(env)), m_timing(std::move(timing))
{
    if (!m_timing.clock)
        m_timing.clock = &Clock::system();
    if (!m_timing.sleep)
        m_timing.sleep = [](std::chrono::milliseconds duration, std::stop_token stop) {
            return sleepFor(duration, std::move(stop));
        };
}

Inserter::~Inserter()
{
    m_lifetime.request_stop();
    if (m_pending)
        m_pending->stop.request_stop();
}

Inserter &Inserter::shared()
{
    // Lives as long as the process: it must not be destroyed after the application object.
    static Inserter *const instance = [] {
        sharedInserterMade() = true;
        if (!installedEnvironment())
            qWarning("Inserter: made before its environment was installed; it only copies, never pastes");
        return new Inserter(installedEnvironment().value_or(copyOnlyEnvironment()));
    }();
    return *instance;
}

void Inserter::installSharedEnvironment(Environment env)
{
    // Installed after the inserter was made, the environment would be ignored and every dictation
    // copied without a word: that order is a programming error, not a state to live with.
    if (sharedInserterMade())
        qFatal("Inserter: the environment was installed after the shared inserter was made");
    if (installedEnvironment())
        qFatal("Inserter: the environment is installed once per process");
    installedEnvironment() = std::move(env);
}

void Inserter::insert(const QString &text, std::optional<qint32> expectedProcess, Completion completion)
{
    if (!m_env.isTrusted()) {
        copyOnly(text);
        completion(InsertOutcome::copiedNoPermission);
        return;
    }
    spawnDetached([this, text, expectedProcess, completion, stop = m_lifetime.get_token()] {
        return deliver(text, expectedProcess, completion, stop);
    });
}

QCoro::Task<void> Inserter::deliver(QString text, std::optional<qint32> expectedProcess, Completion completion,
                                    std::stop_token stop)
{
    QPointer<Inserter> self(this);
    // Set before the completion runs, so that one which throws is not called again.
    bool completed = false;
    std::exception_ptr failure;
    try {
        const bool released = co_await waitForModifiers();
        if (!self || stop.stop_requested())
            co_return;
        if (!released) {
            copyOnly(text);
            completed = true;
            completion(InsertOutcome::copiedModifiersHeld);
            co_return;
        }
        if (expectedProcess || m_env.ownProcess) {
            const std::optional<qint32> front = m_env.frontmostApp();
            const bool changed = expectedProcess && (!front || *front != *expectedProcess);
            // Our own window in front (the panel kept the keyboard): the text would land in it.
            const bool ours = front && m_env.ownProcess && *front == *m_env.ownProcess;
            if (changed || ours) {
                copyOnly(text);
                completed = true;
                completion(InsertOutcome::copiedAppChanged);
                co_return;
            }
        }
        QCoro::Task<bool> pasting = m_pastes.run([this, text] { return pasteNow(text, true); });
        const bool pasted = co_await pasting;
        if (!self || stop.stop_requested())
            co_return;
        if (!pasted) {
            copyOnly(text);
            completed = true;
            completion(InsertOutcome::copiedSecureField);
            co_return;
        }
        completed = true;
        completion(InsertOutcome::inserted);
    } catch (const Cancelled &) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qWarning("Insertion failed: %s", describeError(failure));
    if (completed)
        co_return;
    // The caller waits for an outcome (the badge stays busy until then), and the text must not be
    // lost: it is copied, as when pasting is not safe.
    if (self) {
        try {
            copyOnly(text);
        } catch (...) {
            qWarning("Copying after a failed insertion failed too: %s", describeError(std::current_exception()));
        }
    }
    completion(InsertOutcome::copiedAfterFailure);
}

QCoro::Task<bool> Inserter::waitForModifiers()
{
    QPointer<Inserter> self(this);
    const auto deadline = m_timing.clock->monotonic() + m_timing.modifiersDeadline;
    while (true) {
        if (!m_env.modifiersHeld())
            co_return true;
        if (m_timing.clock->monotonic() >= deadline)
            co_return false;
        QCoro::Task<void> pause = m_timing.sleep(m_timing.modifiersPoll, {});
        co_await pause;
        if (!self)
            co_return false;
    }
}

QCoro::Task<void> Inserter::paste(const QString &text)
{
    QCoro::Task<bool> job = m_pastes.run([this, text] { return pasteNow(text, false); });
    co_await job;
}

QCoro::Task<bool> Inserter::pasteNow(QString text, bool unlessSecure)
{
    QPointer<Inserter> self(this);
    Pasteboard &board = *m_env.pasteboard;
    // An earlier paste's restore has not run yet. Its saved contents are still the ones to come back,
    // but only while the clipboard holds that paste's text: after a copy by the user in between, the
    // user's copy is what the clipboard held before this paste.
    const std::shared_ptr<PendingRestore> earlier = std::exchange(m_pending, nullptr);
    if (earlier)
        earlier->stop.request_stop();
    const bool reuse = earlier && board.changeCount() == earlier->changeCount;
    // The question about the focused field and the clipboard's snapshot each wait for another
    // program: they go out together. A snapshot taken for a password field is dropped unused.
    std::optional<QCoro::Task<bool>> check;
    if (unlessSecure)
        check.emplace(m_env.focusedFieldIsSecure());
    std::optional<QCoro::Task<QList<PasteboardItem>>> snapshot;
    if (!reuse)
        snapshot.emplace(snapshotPasteboard(board));
    if (check) {
        QCoro::Task<bool> &checking = *check;
        const bool secure = co_await checking;
        if (!self)
            co_return false;
        if (secure) {
            if (snapshot) {
                QCoro::Task<QList<PasteboardItem>> &unused = *snapshot;
                co_await unused;
            }
            co_return false;
        }
    }
    QList<PasteboardItem> saved;
    if (snapshot) {
        QCoro::Task<QList<PasteboardItem>> &snapshotting = *snapshot;
        saved = co_await snapshotting;
        if (!self)
            co_return false;
    } else {
        saved = earlier->saved;
    }

    board.clearContents();
    board.writeItems({transientTextItem(text)});
    auto restore = std::make_shared<PendingRestore>();
    restore->saved = std::move(saved);
    restore->changeCount = board.changeCount();
    m_env.pressPaste();
    m_pending = restore;
    spawnDetached([this, restore] { return restoreLater(restore); });
    co_return true;
}

QCoro::Task<void> Inserter::restoreLater(std::shared_ptr<PendingRestore> restore)
{
    QPointer<Inserter> self(this);
    const auto deadline = m_timing.clock->monotonic() + m_timing.restoreLimit;
    std::chrono::milliseconds wait = m_timing.restoreDelay;
    while (true) {
        try {
            QCoro::Task<void> delay = m_timing.sleep(wait, restore->stop.get_token());
            co_await delay;
        } catch (const Cancelled &) {
        }
        // Cancelled: a newer paste owns the restore now.
        if (!self || restore->stop.stop_requested())
            co_return;
        // The clipboard still holds the text and nobody has taken it yet: the keystroke waits in a
        // busy program, which would find its old contents, or nothing, if they came back now.
        const Pasteboard &board = *m_env.pasteboard;
        if (board.changeCount() != restore->changeCount || board.textTaken() || m_timing.clock->monotonic() >= deadline)
            break;
        wait = m_timing.restorePoll;
    }
    Pasteboard &board = *m_env.pasteboard;
    if (board.changeCount() == restore->changeCount) {
        board.clearContents();
        // An empty clipboard stays empty, so the pasted text does not stay behind.
        if (!restore->saved.isEmpty())
            board.writeItems(restore->saved);
    }
    if (m_pending == restore)
        m_pending.reset();
}

void Inserter::copyOnly(const QString &text)
{
    m_env.pasteboard->clearContents();
    m_env.pasteboard->setString(text);
}

QCoro::Task<QList<PasteboardItem>> snapshotPasteboard(Pasteboard &pasteboard)
{
    QCoro::Task<QList<PasteboardItem>> snapshot = pasteboard.snapshot();
    QList<PasteboardItem> items = co_await snapshot;
    co_return items;
}

PasteboardItem transientTextItem(const QString &text)
{
    return PasteboardItem{{
        {QStringLiteral("text/plain"), text.toUtf8()},
        {QStringLiteral("org.nspasteboard.TransientType"), QByteArray()},
        {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")},
    }};
}

} // namespace quorvel
