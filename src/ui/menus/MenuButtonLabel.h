#pragma once

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel::ui {

// The label of a capsule menu button: an optional symbol, then an optional text, side by side and
// vertically centred, each with its own size, weight and colour. It names the button by its text. Given
// less width than it asks for, it cuts the text at the end with "…" (never in the middle of a glyph).
class MenuButtonLabel : public QWidget {
    Q_OBJECT
public:
    struct Symbol {
        QString name;
        double pixels = 11;
        FontWeight weight = FontWeight::medium;
        ThemeColor color = Theme::secondary;
    };
    struct Text {
        QString text;
        QFont font;
        ThemeColor color = Theme::text;
    };

    explicit MenuButtonLabel(QWidget *parent = nullptr);

    const std::optional<Symbol> &symbol() const { return m_symbol; }
    const std::optional<Text> &text() const { return m_text; }
    // Each compares before it changes anything; a change of size asks the owner for a new layout.
    void setSymbol(std::optional<Symbol> symbol);
    void setText(std::optional<Text> text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The narrowest the label can be: the symbol and "…" in place of the text.
    int narrowestWidth() const;
    // The text as it is drawn at the label's width: whole, or cut with "…".
    QString shownText() const;

    static constexpr double spacing = 5;

signals:
    // The label's size hint changed.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double symbolBox() const;
    double textWidth() const;
    void changed();

    std::optional<Symbol> m_symbol;
    std::optional<Text> m_text;
};

} // namespace quorvel::ui
