#pragma once

#include <QLayout>

namespace quorvel::ui {

// A line of a settings page that never gets wider than its place: a text at the leading edge and a
// control (or a group of them) at the trailing edge, `gap` apart, both centred vertically. A wrapping
// text takes the room the control leaves and wraps in it; when not even its longest word fits beside
// the control, the control moves under the text, at the trailing edge, `gap` below it.
class ReflowRow : public QLayout {
    Q_OBJECT
public:
    ReflowRow(QWidget *leading, QWidget *trailing, int gap, QWidget *parent = nullptr);
    ~ReflowRow() override;

    // Whether the control stands under the text at this width.
    bool isStacked(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // The width the leading text needs on one line (for a wrapping label its whole text, not the shorter
    // width Qt would pick for it).
    static int naturalWidth(QLayoutItem *item);

private:
    int leadingHeight(int width) const;
    bool hasTrailing() const;

    QLayoutItem *m_leading = nullptr;
    QLayoutItem *m_trailing = nullptr;
    int m_gap;
};

} // namespace quorvel::ui
