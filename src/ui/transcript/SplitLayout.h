#pragma once

#include "core/history/Transcript.h"
#include "engine/session/DictationTypes.h"

#include <QString>

#include <optional>

namespace quorvel::ui::split {

// The numbers and texts of the split view of a rewritten record, derived from the models alone.

// Versions on the rail: the record's versions, and one more while a rewrite of it runs.
int railCount(const Transcript &record, bool jobRunning);
// The rail is shown from two dots up.
inline bool showsRail(int railCount)
{
    return railCount >= 2;
}

// The version whose id the record has selected, if it names one.
std::optional<Version> selectedVersion(const Transcript &record);

// The source pane's line: the record's time, and its duration when known, joined by " · ".
QString sourceMeta(const Transcript &record);

// The version pane's title: the running rewrite's title and "…"; else the selected version's label;
// else "Версия".
QString versionTitle(const Transcript &record, const ProcessingJob *job);

// A version dot's tooltip: the version's label, " · ", its date and time.
QString railHelp(const Version &version);

// The source pane takes 36 % of the split view's height, at least 96 px.
int sourcePaneHeight(int splitHeight);

// From 420 px wide the version pane's copy control is the "Копировать" pill, below it an icon.
inline bool copyIsButton(int splitWidth)
{
    return splitWidth >= 420;
}

// The version pane's insets, by whether the rail is shown: header leading, editor side inset,
// editor trailing padding, placeholder bars' leading padding.
struct VersionInsets {
    int headerLeading;
    int editorSide;
    int editorTrailing;
    int skeletonLeading;
    friend bool operator==(const VersionInsets &, const VersionInsets &) = default;
};
VersionInsets versionInsets(bool railShown);

} // namespace quorvel::ui::split
