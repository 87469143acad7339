/*
 * Free functions that turn a Transcript and whether a rewrite runs into the split view's counts,
 * texts and insets. They hold no state, so SplitView calls them afresh on every refresh.
 */
#include "ui/transcript/SplitLayout.h"

#include "core/theme/Theme.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/TranscriptTexts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorvel::ui::split {

int railCount(const Transcript &record, bool jobRunning)
{
    // Example: three versions with a rewrite running give 4 dots; one version and no job gives 1,
    // below the rail's threshold of two.
    return int(record.versions.size()) + (jobRunning ? 1 : 0);
}

std::optional<Version> selectedVersion(const Transcript &record)
{
    // No selected id, or an id that matches no version, both yield no version; a match is returned
    // as a copy.
    if (!record.selectedVersionID)
        return std::nullopt;
    const auto found = std::find_if(record.versions.begin(), record.versions.end(),
                                    [&](const Version &version) { return version.id == *record.selectedVersionID; });
    if (found == record.versions.end())
        return std::nullopt;
    return *found;
}

QString sourceMeta(const Transcript &record)
{
    QStringList pieces{transcript::shortTime(record.date)};
    if (record.duration)
        pieces << formatDuration(*record.duration);
    return pieces.join(QStringLiteral(" · "));
}

QString versionTitle(const Transcript &record, const ProcessingJob *job)
{
    if (job)
        return job->title + QStringLiteral("…");
    if (const auto version = selectedVersion(record))
        return version->label();
    return QStringLiteral("Версия");
}

QString railHelp(const Version &version)
{
    return version.label() + QStringLiteral(" · ") + transcript::shortDateTime(version.date);
}

int sourcePaneHeight(int splitHeight)
{
    // Example: a 400 px split gets lround(144.0) = 144 px; a 200 px one would get 72, so the 96 px
    // floor applies.
    return std::max(int(std::lround(0.36 * splitHeight)), 96);
}

VersionInsets versionInsets(bool railShown)
{
    constexpr int inset = layout::panelInset;
    // Beside the rail the editor has no side inset; its text starts at its line padding, and the title
    // and the placeholder bars start there too, so that text and title share one edge.
    if (railShown)
        return {CaptionEditor::linePadding, 0, inset - 5, CaptionEditor::linePadding};
    // Without the rail the header starts at panelInset, and the editor's side inset is 5 less, so
    // after its 5 px line padding the text starts on the same edge.
    return {inset, inset - 5, 0, inset};
}

} // namespace quorvel::ui::split
