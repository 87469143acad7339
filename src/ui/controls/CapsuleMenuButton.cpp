/*
 * A capsule button that shows a caller-given label widget beside a chevron and, on click, opens a
 * menu from the caller's factory. sizeHint and resizeEvent share one layout: padding, label, a 6
 * px gap, the chevron box, padding. While the menu is open, m_menuOpen makes fillColor look
 * pressed.
 */
#include "ui/controls/CapsuleMenuButton.h"

#include "ui/controls/ControlStyle.h"
#include "ui/controls/MenuItems.h"
#include "ui/kit/AccessibleRole.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double chevronSize = 8;

} // namespace

CapsuleMenuButton::CapsuleMenuButton(QWidget *label, std::function<QMenu *()> menu, double horizontalPadding,
                                     QWidget *parent)
    : PlainButton(parent), m_label(label), m_menu(std::move(menu)), m_padding(horizontalPadding)
{
    m_label->setParent(this);
    // Clicks on the label are the button's.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::ButtonMenu);
    // The label names the button: its own accessible name, else the text it shows.
    const auto *text = qobject_cast<QLabel *>(label);
    // A non-empty accessible name on the label wins; otherwise a QLabel lends its text, and any
    // other widget gives its empty name.
    setAccessibleName(!label->accessibleName().isEmpty() || !text ? label->accessibleName() : text->text());
    connect(this, &QAbstractButton::clicked, this, &CapsuleMenuButton::openMenu);
}

ThemeColor CapsuleMenuButton::fillColor() const
{
    return style::capsuleFill(false, isHovered(), isEnabled(), isDown() || m_menuOpen);
}

QSize CapsuleMenuButton::sizeHint() const
{
    const QSize label = m_label->sizeHint();
    // For padding 10 and a 50 px label this is 76 px plus the chevron box, rounded up to whole
    // pixels.
    const double width = 2 * m_padding + label.width() + spacing + symbols::boxSize(chevronSize);
    return QSize(int(std::ceil(width)), capsuleHeight);
}

QRectF CapsuleMenuButton::chevronRect() const
{
    const double box = symbols::boxSize(chevronSize);
    // The chevron sits against the right padding, centred vertically.
    return QRectF(width() - m_padding - box, (height() - box) / 2.0, box, box);
}

void CapsuleMenuButton::resizeEvent(QResizeEvent *event)
{
    const QSize label = m_label->sizeHint();
    // Narrower than its content: the label gets what is left beside the chevron (it cuts its own text).
    const double room = width() - 2 * m_padding - spacing - symbols::boxSize(chevronSize);
    // Clamped to 0 up to the label's hint: the label never grows past its hint nor gets a negative
    // width.
    const int labelWidth = std::max(0, std::min(label.width(), int(std::floor(room))));
    m_label->setGeometry(int(m_padding), (height() - label.height()) / 2, labelWidth, label.height());
    PlainButton::resizeEvent(event);
}

QPoint CapsuleMenuButton::menuPosition() const
{
    return mapToGlobal(QPoint(0, height() + menuGap));
}

void CapsuleMenuButton::openMenu()
{
    // When popUpFreshMenu gives no menu, the button keeps its unpressed look.
    QMenu *menu = popUpFreshMenu(m_menu, menuPosition());
    if (!menu)
        return;
    // Held down while its menu is open, as a pressed button.
    m_menuOpen = true;
    update();
    // The pressed look ends as the menu starts to hide.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        m_menuOpen = false;
        update();
    });
    emit menuOpened(menu);
}

void CapsuleMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF bounds(rect());
    // A radius of half the height makes both ends semicircles.
    shape.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(shape, toQColor(fillColor()));
    symbols::paint(painter, chevronRect(), QStringLiteral("chevron.down"), chevronSize, FontWeight::bold,
                   toQColor(Theme::secondary, isEnabled() ? 1.0 : style::disabledOpacity));
    // The focus ring follows the same capsule path.
    paintFocusRing(painter, shape);
}

} // namespace quorvel::ui
