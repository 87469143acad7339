#pragma once

#include "core/history/Transcript.h"
#include "ui/panel/HistoryRowLook.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace quorvel::ui {

// Draws the sidebar's day headers and record rows and measures them. A row: 6 px margins outside a
// rounded background (radius 7), inside it 10 px by 7 px of padding around the meta line (10.5 px
// medium, even digits, with the trash symbol at its end under the pointer), 3 px, and at most two lines
// of the shown text (12.5 px), the second cut off with an ellipsis.
class HistoryRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    using LookOf = std::function<HistoryRowLook(const Transcript &)>;

    explicit HistoryRowDelegate(LookOf look, QObject *parent = nullptr);

    // The width the rows are laid out in (the list's viewport); a change forgets the measured texts.
    void setWidth(int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The trash button of the row drawn in `rowRect`.
    static QRectF trashRect(const QRect &rowRect);
    // The lines a text shows in `width`: one or two, the second ending in "…" when text is left over.
    QStringList textLines(const QString &text, double width) const;

    static constexpr int outerMargin = 6;
    static constexpr int innerHorizontal = 10;
    static constexpr int innerVertical = 7;
    static constexpr int lineGap = 3;
    static constexpr int spacerHeight = 24;
    static constexpr double cornerRadius = 7;
    static constexpr double trashSize = 10.5;

private:
    struct Measured {
        QString text;
        double width = 0;
        QStringList lines;
    };
    const QStringList &linesOf(const Transcript &record, const QString &text) const;
    double textWidth() const;

    LookOf m_look;
    int m_width = 0;
    QFont m_metaFont;
    QFont m_textFont;
    QFont m_headerFont;
    mutable QHash<QUuid, Measured> m_measured;
};

} // namespace quorvel::ui
