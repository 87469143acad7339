#pragma once

#include "base/async/TaskHandle.h"
#include "core/api/Remedy.h"
#include "core/modes/ModeChoice.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The value types of the dictation controller, which the panel's views read.
namespace quorvel {

// The kind of a dictation: pending while the hold of the trigger is not decided, panel (the panel
// shows the text; the result is copied) or quick (the badge follows the pointer; the result is pasted).
enum class DictationKind { pending, panel, quick };

// A failure shown to the user: its message, unchanged, and why it arose.
struct DictationFailure {
    struct Cause {
        enum class Kind { blocked, dictation, signedOut, noMicrophoneAccess, hotKeys };
        Kind kind = Kind::dictation;
        // For blocked: what the user must do.
        std::optional<Remedy> remedy;

        static Cause blocked(Remedy remedy) { return {Kind::blocked, remedy}; }
        static Cause dictation() { return {Kind::dictation, std::nullopt}; }
        static Cause signedOut() { return {Kind::signedOut, std::nullopt}; }
        static Cause noMicrophoneAccess() { return {Kind::noMicrophoneAccess, std::nullopt}; }
        static Cause hotKeys() { return {Kind::hotKeys, std::nullopt}; }
        friend bool operator==(const Cause &, const Cause &) = default;
    };

    QString message;
    Cause cause;

    friend bool operator==(const DictationFailure &, const DictationFailure &) = default;
};

// Where the dictation stands. Busy while starting, recording or finishing.
struct DictationPhase {
    enum class Kind { error, idle, starting, recording, finishing };
    Kind kind = Kind::idle;
    // For error.
    std::optional<DictationFailure> failure;

    static DictationPhase error(DictationFailure failure) { return {Kind::error, std::move(failure)}; }
    static DictationPhase idle() { return {Kind::idle, std::nullopt}; }
    static DictationPhase starting() { return {Kind::starting, std::nullopt}; }
    static DictationPhase recording() { return {Kind::recording, std::nullopt}; }
    static DictationPhase finishing() { return {Kind::finishing, std::nullopt}; }

    bool isBusy() const { return kind == Kind::starting || kind == Kind::recording || kind == Kind::finishing; }
    friend bool operator==(const DictationPhase &, const DictationPhase &) = default;
};

// What a copy to the clipboard was of: a record's shown text, or its own dictated text.
struct CopyTarget {
    enum class Kind { record, source };
    Kind kind = Kind::record;
    QUuid recordID;

    static CopyTarget record(const QUuid &id) { return {Kind::record, id}; }
    static CopyTarget source(const QUuid &id) { return {Kind::source, id}; }
    friend bool operator==(const CopyTarget &, const CopyTarget &) = default;
};

inline size_t qHash(const CopyTarget &target, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(target.kind), target.recordID);
}

// One copy made by the controller; a fresh identifier makes every copy a new event.
struct CopyEvent {
    CopyTarget target;
    QUuid id;

    friend bool operator==(const CopyEvent &, const CopyEvent &) = default;
};

// What happens to a rewrite's result.
struct Delivery {
    enum class Kind { copyIfUnchanged, insert, copy };
    Kind kind = Kind::copy;
    // copyIfUnchanged: copied only while the clipboard's change count is still this.
    qint64 since = 0;
    // insert: the application to paste into; none: whichever is in front.
    std::optional<qint32> target;

    static Delivery copyIfUnchanged(qint64 since) { return {Kind::copyIfUnchanged, since, std::nullopt}; }
    static Delivery insert(std::optional<qint32> target) { return {Kind::insert, 0, target}; }
    static Delivery copy() { return {Kind::copy, 0, std::nullopt}; }
    friend bool operator==(const Delivery &, const Delivery &) = default;
};

// A running rewrite of one record.
struct ProcessingJob {
    ModeChoice choice = ModeChoice::defaultMode();
    // The mode's title when the job started.
    QString title;
    // Cancelling it drops the job's result.
    std::shared_ptr<TaskHandle<void>> task;
};

} // namespace quorvel
