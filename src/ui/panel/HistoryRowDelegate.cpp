/*
 * Paints and measures the history list's entries: a header is one elided line, the spacer is blank
 * space, and a record row is a rounded background, a meta line with an optional trash symbol, then
 * one or two text lines. sizeHint and paint both take the lines from linesOf, which caches
 * textLines per record id together with the text and width, so the measured height matches what is
 * drawn. setWidth clears that cache. Each row's colours come from the LookOf callback at paint
 * time, and trashRect repeats the painted trash symbol's position for hit-testing.
 */
#include "ui/panel/HistoryRowDelegate.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/panel/HistoryListModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace quorvel::ui {

namespace {

// Two lines of a sidebar row never hold more than this; a long record is measured by its beginning only.
constexpr qsizetype measuredPrefix = 400;

// A header's height is 10 + the header font's height + 4, rounded up.
constexpr int headerLeft = 16;
constexpr int headerTop = 10;
constexpr int headerBottom = 4;

// For example, a 1000-character text keeps its first 400, or 399 when the 400th is a high
// surrogate.
QString prefixOf(const QString &text)
{
    if (text.size() <= measuredPrefix)
        return text;
    qsizetype cut = measuredPrefix;
    // Never half a surrogate pair.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace

HistoryRowDelegate::HistoryRowDelegate(LookOf look, QObject *parent)
    : QAbstractItemDelegate(parent), m_look(std::move(look)), m_metaFont(uiFont(10.5, FontWeight::medium)),
      m_textFont(uiFont(12.5)), m_headerFont(uiFont(11, FontWeight::semibold))
{
}

void HistoryRowDelegate::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_measured.clear();
}

double HistoryRowDelegate::textWidth() const
{
    // The viewport width less 2 × (6 + 10) = 32 px, so a 300 px viewport gives 268 px of text; at
    // least 1 px.
    return std::max(1, m_width - 2 * (outerMargin + innerHorizontal));
}

QStringList HistoryRowDelegate::textLines(const QString &text, double width) const
{
    QString prepared = prefixOf(text);
    // Remembered so the second line still gets an ellipsis when the kept prefix happens to fit.
    const bool cut = prepared.size() < text.size();
    // Line separators break lines inside one QTextLayout paragraph, which plain newlines would
    // not.
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, m_textFont);
    QTextOption option;
    // A word longer than the width is broken anywhere rather than overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        // Empty text creates no line; one empty line keeps the row one text line tall.
        return {QString()};
    }
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (second.isValid())
        second.setLineWidth(width);
    layout.endLayout();

    const auto lineText = [&](const QTextLine &line) {
        QString part = prepared.mid(line.textStart(), line.textLength());
        // Trailing breaks and spaces are dropped so they are neither drawn nor counted.
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back() == u' '))
            part.chop(1);
        return part;
    };
    QStringList lines{lineText(first)};
    if (!second.isValid())
        return lines;
    const qsizetype secondStart = second.textStart();
    // Text is left over when the prefix was cut or the second line stops short of the prepared
    // text's end.
    const bool leftOver = cut || secondStart + second.textLength() < prepared.size();
    if (!leftOver) {
        lines << lineText(second);
        return lines;
    }
    const QFontMetricsF metrics(m_textFont);
    const QString ellipsis = QStringLiteral("…");
    QString elided;
    const QString ownText = prepared.mid(secondStart, second.textLength());
    if (ownText.endsWith(QChar::LineSeparator)) {
        // The line ends at a line break: its own words, then the ellipsis for the lines cut off.
        elided = metrics.elidedText(lineText(second) + ellipsis, Qt::ElideRight, width);
    } else {
        // Wrapped at the width: the rest runs on to the edge and is cut there.
        QString rest = prepared.mid(secondStart);
        // The remaining line breaks become spaces so the whole rest runs on one line up to the
        // cut.
        rest.replace(QChar::LineSeparator, u' ');
        elided = metrics.elidedText(rest, Qt::ElideRight, width);
    }
    // elidedText returns the string unchanged when it fits, so the ellipsis is added to mark the
    // text still left over.
    if (!elided.endsWith(ellipsis))
        elided += ellipsis;
    lines << elided;
    return lines;
}

const QStringList &HistoryRowDelegate::linesOf(const Transcript &record, const QString &text) const
{
    const double width = textWidth();
    auto found = m_measured.find(record.id);
    // The cached lines are measured again when missing or when the record's text or the width
    // changed.
    if (found == m_measured.end() || found->text != text || found->width != width)
        found = m_measured.insert(record.id, {text, width, textLines(text, width)});
    return found->lines;
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryListModel *>(index.model());
    if (!model)
        return {};
    const HistoryListModel::Entry &entry = model->entry(index.row());
    switch (entry.kind) {
    case HistoryListModel::Kind::header:
        return QSize(m_width, int(std::ceil(headerTop + QFontMetricsF(m_headerFont).height() + headerBottom)));
    case HistoryListModel::Kind::spacer:
        return QSize(m_width, spacerHeight);
    case HistoryListModel::Kind::row:
        break;
    }
    const qsizetype lines = linesOf(entry.record, entry.text).size();
    // A row is 2 × 7 + meta height + 3 + lines × text line spacing, rounded up.
    const double height = 2 * innerVertical + QFontMetricsF(m_metaFont).height() + lineGap +
                          lines * QFontMetricsF(m_textFont).lineSpacing();
    return QSize(m_width, int(std::ceil(height)));
}

QRectF HistoryRowDelegate::trashRect(const QRect &rowRect)
{
    const double box = symbols::boxSize(trashSize);
    // Static, so it rebuilds a font with m_metaFont's parameters to place the box the way paint()
    // does.
    const QFontMetricsF meta(uiFont(10.5, FontWeight::medium));
    // QRect::right() is inclusive, hence +1; this equals content.right() in paint().
    const double right = rowRect.right() + 1 - outerMargin - innerHorizontal;
    const double top = rowRect.top() + innerVertical + (meta.height() - box) / 2.0;
    // A little larger than the symbol, so the button is easy to hit.
    return QRectF(right - box, top, box, box).adjusted(-3, -3, 3, 3);
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryListModel *>(index.model());
    if (!model)
        return;
    const HistoryListModel::Entry &entry = model->entry(index.row());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (entry.kind == HistoryListModel::Kind::header) {
        painter->setFont(m_headerFont);
        painter->setPen(toQColor(Theme::secondary));
        const QFontMetricsF metrics(m_headerFont);
        const QRectF line(rect.left() + headerLeft, rect.top() + headerTop, rect.width() - 2 * headerLeft,
                          metrics.height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(entry.text, Qt::ElideRight, line.width()));
        painter->restore();
        return;
    }
    // The spacer draws nothing.
    if (entry.kind != HistoryListModel::Kind::row) {
        painter->restore();
        return;
    }

    // Without a callback every row takes the default look.
    const HistoryRowLook look = m_look ? m_look(entry.record) : HistoryRowLook{};
    // The opacity covers everything drawn after it, background included: 0.55 while locked.
    painter->setOpacity(look.opacity());
    const QRectF background = QRectF(rect).adjusted(outerMargin, 0, -outerMargin, 0);
    const ThemeColor fill = look.background();
    // An unlit, unselected row's fill has alpha 0, so no shape is drawn.
    if (fill.alpha > 0) {
        QPainterPath shape;
        shape.addRoundedRect(background, cornerRadius, cornerRadius);
        painter->fillPath(shape, toQColor(fill));
    }

    const QRectF content = background.adjusted(innerHorizontal, innerVertical, -innerHorizontal, -innerVertical);
    const QFontMetricsF meta(m_metaFont);
    painter->setPen(toQColor(look.headerColor()));
    const QString header = look.headerText(historyMeta(entry.record, model->zone()));
    TabularDigits(m_metaFont).draw(*painter, QPointF(content.left(), content.top() + meta.ascent()), header);
    // The trash symbol is drawn only while the look reports hover.
    if (look.showsTrash()) {
        const double box = symbols::boxSize(trashSize);
        symbols::paint(*painter, QRectF(content.right() - box, content.top() + (meta.height() - box) / 2.0, box, box),
                       QStringLiteral("trash"), trashSize, FontWeight::regular, toQColor(Theme::secondary));
    }

    const QFontMetricsF text(m_textFont);
    painter->setFont(m_textFont);
    painter->setPen(toQColor(look.textColor()));
    // The first text baseline sits below the meta line and the 3 px gap; each further line adds
    // one line spacing.
    double baseline = content.top() + meta.height() + lineGap + text.ascent();
    for (const QString &line : linesOf(entry.record, entry.text)) {
        painter->drawText(QPointF(content.left(), baseline), line);
        baseline += text.lineSpacing();
    }
    painter->restore();
}

} // namespace quorvel::ui
