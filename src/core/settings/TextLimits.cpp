#include "core/settings/TextLimits.h"

#include <QTextBoundaryFinder>

#include <set>

namespace quorvel {

namespace {

bool isRegionalIndicatorAt(const QString &text, qsizetype at)
{
    if (at + 1 >= text.size() || !text[at].isHighSurrogate() || !text[at + 1].isLowSurrogate())
        return false;
    const char32_t scalar = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return scalar >= 0x1F1E6 && scalar <= 0x1F1FF;
}

bool splitsSurrogatePair(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

// Qt 6.4's finder pairs regional indicators wrongly after an emoji (it splits the flag in "👍🇷🇺"), so
// inside every run of regional indicators the boundaries are set here: one after each pair. It also
// puts a boundary inside a surrogate pair that follows some letters (the emoji in "क😀"); a cut there
// would leave half a character, so such boundaries are dropped.
std::set<qsizetype> graphemeBoundaries(const QString &text)
{
    std::set<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (!splitsSurrogatePair(text, at))
            boundaries.insert(at);
    }

    qsizetype at = 0;
    while (at < text.size()) {
        if (!isRegionalIndicatorAt(text, at)) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (isRegionalIndicatorAt(text, at))
            at += 2;
        boundaries.erase(boundaries.upper_bound(start), boundaries.lower_bound(at));
        for (qsizetype pairEnd = start + 4; pairEnd < at; pairEnd += 4)
            boundaries.insert(pairEnd);
    }
    return boundaries;
}

} // namespace

QString firstGraphemeClusters(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    qsizetype clusters = 0;
    for (const qsizetype boundary : graphemeBoundaries(text)) {
        if (++clusters == count)
            return text.left(boundary);
    }
    return text;
}

qsizetype graphemeClusterCount(const QString &text)
{
    return static_cast<qsizetype>(graphemeBoundaries(text).size());
}

QString firstUnicodeScalars(const QString &text, qsizetype count)
{
    qsizetype at = 0;
    for (qsizetype scalars = 0; scalars < count && at < text.size(); ++scalars) {
        const bool pair = at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        at += pair ? 2 : 1;
    }
    return text.left(at);
}

} // namespace quorvel
