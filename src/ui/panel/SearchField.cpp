/*
 * Builds the sidebar's search row: a magnifying-glass label, a frameless line edit and a clear
 * button, laid out over a rounded fill that the widget paints itself. The line edit is the only
 * source of text changes. Its textChanged, whether from typing, setText or the clear button, both
 * toggles the clear button and re-emits the field's own textChanged. The clear button therefore
 * never updates state itself: it empties the edit and lets that same path hide the button and
 * announce the empty text.
 */
#include "ui/panel/SearchField.h"

#include "core/theme/Theme.h"
#include "ui/controls/AccentCaret.h"
#include "ui/controls/PlainButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/menus/MenuButtonLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

constexpr double clearSymbolSize = 11;

// The clear button: the bare symbol, no bezel.
class ClearButton : public PlainButton {
public:
    explicit ClearButton(QWidget *parent) : PlainButton(parent)
    {
        setToolTip(QStringLiteral("Очистить поиск"));
        setAccessibleName(QStringLiteral("Очистить поиск"));
        setCursor(Qt::ArrowCursor);
        // The button's side is the symbol's box size at 11 pt, truncated to whole pixels, plus 2
        // px so the antialiased edge of the circle is not clipped.
        const int side = int(symbols::boxSize(clearSymbolSize)) + 2;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        symbols::paint(painter, QRectF(rect()), QStringLiteral("xmark.circle.fill"), clearSymbolSize,
                       FontWeight::regular, toQColor(Theme::secondary));
    }
};

} // namespace

SearchField::SearchField(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this)), m_clear(new ClearButton(this))
{
    setFixedHeight(fieldHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);

    auto *glass = new MenuButtonLabel(this);
    glass->setSymbol(
        MenuButtonLabel::Symbol{QStringLiteral("magnifyingglass"), 11, FontWeight::medium, Theme::secondary});
    row->addWidget(glass, 0, Qt::AlignVCenter);

    m_edit->setFrame(false);
    m_edit->setFont(uiFont(12));
    m_edit->setPlaceholderText(QStringLiteral("Поиск"));
    m_edit->setAccessibleName(QStringLiteral("Поиск"));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_edit->palette();
    // A transparent base lets the rounded fill painted by the field show through the edit instead
    // of a plain rectangle.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, toQColor(Theme::secondary));
    m_edit->setPalette(palette);
    AccentCaret::attach(m_edit);
    row->addWidget(m_edit, 1);

    // Hidden from the start because the edit starts empty; from then on only the textChanged
    // handler below changes this.
    m_clear->setVisible(false);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // Clearing goes through textChanged, so it also hides this button and emits an empty text
    // without extra code here.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_edit->clear(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString &text)
{
    m_edit->setText(text);
}

void SearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 7-px radius on the 26-px height gives nearly pill-shaped ends; only the fill is painted,
    // and the children draw on top of it.
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(shape, toQColor(Theme::fieldFill));
}

} // namespace quorvel::ui
