/*
 * Turns the dictation phase, a record and its edit text into the strings and the optional banner
 * button the panel shows, with no widgets involved. placeholder and keyHint switch on the phase
 * kind; idle and error fall out of the switch to an empty result. metaLine is built from shortTime
 * and wordCount, and remedyAction wraps a blocked failure's remedy in a banner action whose press
 * goes back to the panel state.
 */
#include "ui/transcript/TranscriptTexts.h"

#include "core/theme/Theme.h"
#include "ui/controls/PanelState.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>

namespace quorvel::ui::transcript {

std::optional<QString> placeholder(const DictationPhase &phase)
{
    // Every kind is listed, with no default, so the compiler can warn when a new phase kind is
    // added and not handled here.
    switch (phase.kind) {
    case DictationPhase::Kind::starting:
        return QStringLiteral("Включаю микрофон…");
    case DictationPhase::Kind::recording:
    case DictationPhase::Kind::finishing:
        return QStringLiteral("Говорите…");
    case DictationPhase::Kind::idle:
    case DictationPhase::Kind::error:
        break;
    }
    return std::nullopt;
}

QString keyHint(const DictationPhase &phase, const HotKey &recordKey)
{
    switch (phase.kind) {
    case DictationPhase::Kind::recording:
        return recordKey.displayString() + QStringLiteral(" — стоп · Esc — отмена");
    case DictationPhase::Kind::starting:
    case DictationPhase::Kind::finishing:
        return QStringLiteral("Esc — отмена");
    case DictationPhase::Kind::idle:
    case DictationPhase::Kind::error:
        break;
    }
    return QString();
}

qint64 wordCount(const QString &text)
{
    // Counts the moves from space to non-space. For "  a b\nc " the count rises at a, b and c,
    // giving 3; an empty or all-space text gives 0.
    qint64 count = 0;
    bool inWord = false;
    for (const QChar character : text) {
        // Surrogate halves are never white space, so a character outside the basic plane counts whole.
        const bool space = character.isSpace();
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

QString shortTime(const Timestamp &date)
{
    // The time is converted to local time first, so the user's wall-clock time is shown, then
    // formatted in the default locale's short style.
    return QLocale().toString(date.toDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

QString shortDateTime(const Timestamp &date)
{
    const QDateTime local = date.toDateTime().toLocalTime();
    // Qt has no abbreviated date style: the day, the month's short name and the year ("17 дек. 2026").
    return QLocale().toString(local.date(), QStringLiteral("d MMM yyyy")) + QLatin1Char(' ') +
           QLocale().toString(local.time(), QLocale::ShortFormat);
}

QString metaLine(const Transcript &record, const QString &editText)
{
    QStringList pieces{shortTime(record.date)};
    // The duration is optional; a record without one gets a two-piece line of time and word count.
    if (record.duration)
        pieces << formatDuration(*record.duration);
    // The edit text is counted, not the record's saved text, so the number follows unsaved edits.
    pieces << formatWordCount(wordCount(editText));
    return pieces.join(QStringLiteral(" · "));
}

std::optional<ErrorBanner::Action> remedyAction(const DictationFailure &failure, PanelState &state)
{
    // Any other failure kind, or a blocked failure with no remedy, offers no button.
    if (failure.cause.kind != DictationFailure::Cause::Kind::blocked || !failure.cause.remedy)
        return std::nullopt;
    const Remedy remedy = *failure.cause.remedy;
    // The lambda holds a QPointer, not the reference, so a press after the PanelState is destroyed
    // does nothing; the remedy is captured by value.
    return ErrorBanner::Action{remedy.title(), [state = QPointer<PanelState>(&state), remedy] {
                                   if (state && state->performRemedy)
                                       state->performRemedy(remedy);
                               }};
}

} // namespace quorvel::ui::transcript
