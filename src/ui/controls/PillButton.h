#pragma once

#include "core/theme/Theme.h"
#include "ui/controls/PlainButton.h"
#include "ui/kit/Motion.h"

#include <QPixmap>

#include <optional>

namespace quorvel::ui {

// A capsule-shaped text button: an optional symbol (10.5 px semibold) and the title (12 px medium),
// spacing 5, padded 11 on each side, on a capsule of the given height. Highlighted it is drawn in the
// accent (text and fill), also when disabled; otherwise in the text colour, at 0.4 opacity when
// disabled, with the hover fill only while enabled. A change of the highlight eases out over 0.18 s
// and a new symbol cross-fades in. `clicked` is its action; the title is its accessible name.
class PillButton : public PlainButton {
    Q_OBJECT
public:
    PillButton(const QString &title, std::optional<QString> symbol, bool highlighted, int height,
               QWidget *parent = nullptr);

    QString title() const { return text(); }
    std::optional<QString> symbol() const { return m_symbol; }
    bool isHighlighted() const { return m_highlighted; }

    void setTitle(const QString &title);
    void setSymbol(std::optional<QString> symbol);
    void setHighlighted(bool highlighted);

    // The colours of the current state, once any transition has finished.
    ThemeColor fillColor() const;
    ThemeColor foregroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double horizontalPadding = 11;
    static constexpr double spacing = 5;
    static constexpr double symbolSize = 10.5;
    static constexpr double titleSize = 12;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;

private:
    QPixmap symbolImage(const std::optional<QString> &symbol, const QColor &color) const;

    std::optional<QString> m_symbol;
    std::optional<QString> m_previousSymbol;
    bool m_highlighted;
    int m_height;
    Transition m_highlight;
    Transition m_symbolFade;
};

} // namespace quorvel::ui
