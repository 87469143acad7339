#pragma once

#include "base/Timestamp.h"
#include "core/history/Transcript.h"
#include "core/hotkeys/HotKey.h"
#include "engine/session/DictationTypes.h"
#include "ui/controls/ErrorBanner.h"

#include <QString>

#include <optional>

namespace quorvel::ui {

class PanelState;

// The texts and choices of the panel's body, derived from the models alone so that they are tested
// without drawing.
namespace transcript {

// "Включаю микрофон…" while starting, "Говорите…" while recording or finishing, none otherwise.
std::optional<QString> placeholder(const DictationPhase &phase);

// The footer's key hint while busy: the record key's name, " — стоп · Esc — отмена" while recording;
// "Esc — отмена" while starting or finishing; empty when nothing is busy.
QString keyHint(const DictationPhase &phase, const HotKey &recordKey);

// The number of runs of characters that are not white space (line breaks included).
qint64 wordCount(const QString &text);

// A time of day in the short time style of the current locale ("14:05").
QString shortTime(const Timestamp &date);
// A date in the abbreviated style with a short time, in the current locale.
QString shortDateTime(const Timestamp &date);

// The footer's meta line: the time, the duration when known, the word count of the edit text, joined
// by " · ".
QString metaLine(const Transcript &record, const QString &editText);

// The button a failure banner offers: for a blocked failure with a remedy, the remedy's title, and a
// press runs the panel state's remedy callback (nothing when it is not installed); none otherwise.
std::optional<ErrorBanner::Action> remedyAction(const DictationFailure &failure, PanelState &state);

} // namespace transcript
} // namespace quorvel::ui
