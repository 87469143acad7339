#pragma once

#include "core/theme/Theme.h"
#include "ui/controls/PlainButton.h"

#include <functional>

namespace quorvel::ui {

// A row of the settings' topic column: the symbol (12.5 px medium, in an 18-px frame) and the title
// (13 px), padded 10 x 7, on a rounded rectangle (radius 7) in the selected fill when selected, the hover
// fill under the pointer while enabled, else clear. A quiet row (the quit row) stays dim until the
// pointer is over it. A disabled row is drawn at 0.4 and gets no hover fill.
class ColumnRow : public PlainButton {
    Q_OBJECT
public:
    ColumnRow(const QString &symbol, const QString &title, bool selected, bool quiet, std::function<void()> action,
              QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    bool isSelected() const { return m_selected; }
    bool isQuiet() const { return m_quiet; }
    void setSelected(bool selected);

    // The colours of the row's state.
    static ThemeColor iconColour(bool selected, bool quiet, bool hover);
    static ThemeColor titleColour(bool selected, bool quiet, bool hover);
    static ThemeColor fillColour(bool selected, bool hover, bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double cornerRadius = 7;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    bool m_selected;
    bool m_quiet;
};

} // namespace quorvel::ui
