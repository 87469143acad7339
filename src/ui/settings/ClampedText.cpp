#include "ui/settings/ClampedText.h"
#include "ui/kit/PlainToolTip.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace quorvel::ui {

ClampedText::ClampedText(int maximumLines, QWidget *parent) : QLabel(parent), m_maximumLines(maximumLines)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (maximumLines == 1) {
        // One line is as high as a line whatever its width, and takes the width the layout gives it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return;
    }
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setFullText(const QString &text)
{
    if (text == m_full && !QLabel::text().isNull())
        return;
    m_full = text;
    relayout();
}

QString ClampedText::clamp(const QString &text, const QFont &font, int width, int lines)
{
    if (width <= 0 || lines <= 0)
        return text;
    // Paragraphs are laid out one by one, as the label does; a line break starts a new line.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList shown;
    int used = 0;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList paragraphLines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            paragraphLines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraphLines.isEmpty())
            paragraphLines << QString();
        if (used + paragraphLines.size() <= lines) {
            shown << paragraph;
            used += int(paragraphLines.size());
            if (used == lines && p + 1 < paragraphs.size()) {
                // The next paragraph has no room: the last shown line ends the text.
                QString last = shown.takeLast();
                const QFontMetricsF metrics(font);
                shown << metrics.elidedText(last + QStringLiteral(" …"), Qt::ElideRight, width);
                return shown.join(QLatin1Char('\n'));
            }
            continue;
        }
        // This paragraph runs past the limit: keep its lines that fit, and cut the last one with the
        // rest of the paragraph behind it.
        const int room = lines - used;
        const QString kept = paragraphLines.mid(0, room - 1).join(QString());
        const QString rest = paragraph.mid(kept.size());
        const QFontMetricsF metrics(font);
        QString lastLine = metrics.elidedText(rest, Qt::ElideRight, width);
        if (lastLine == rest)
            lastLine = metrics.elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
        shown << kept + lastLine;
        return shown.join(QLatin1Char('\n'));
    }
    return text;
}

void ClampedText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ClampedText::setWholeTextTip(bool on)
{
    m_wholeTextTip = on;
    relayout();
}

void ClampedText::relayout()
{
    const QString shown = clamp(m_full, font(), contentsRect().width(), m_maximumLines);
    if (shown != text())
        setText(shown);
    if (m_wholeTextTip)
        setToolTip(shown == m_full ? QString() : plainToolTip(m_full));
}

} // namespace quorvel::ui
