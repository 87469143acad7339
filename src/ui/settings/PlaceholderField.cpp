#include "ui/settings/PlaceholderField.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

constexpr double cornerRadius = 7;

} // namespace

PlaceholderField::PlaceholderField(const QString &label, QLineEdit *field, QWidget *parent)
    : QWidget(parent), m_label(label), m_field(field)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(field);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    field->setFrame(false);
    field->setFont(uiFont(textSize));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // The field is announced by its label also while it holds text; the drawn label is only a picture.
    field->setAccessibleName(label);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this] { update(); });
    setFocusProxy(field);
}

bool PlaceholderField::showsLabel() const
{
    return m_field->text().isEmpty();
}

bool PlaceholderField::eventFilter(QObject *watched, QEvent *event)
{
    // The label is drawn under the field (which has no background), so its own paint shows it.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void PlaceholderField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, toQColor(Theme::fieldFill));
    if (!showsLabel())
        return;
    painter.setFont(uiFont(textSize));
    painter.setPen(toQColor(Theme::secondary));
    const QRectF text = QRectF(rect()).adjusted(inset + m_field->textMargins().left() + 2, 0, -inset, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace quorvel::ui
