/*
 * Lays out an error strip as one horizontal row: a wrapping, selectable label and, when an action
 * is given, a pill button wired to its callback. paintEvent tints the whole rectangle behind both.
 */
#include "ui/controls/ErrorBanner.h"

#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

namespace {

constexpr int buttonHeight = 26;
constexpr double fillOpacity = 0.1;

} // namespace

ErrorBanner::ErrorBanner(const QString &message, std::optional<Action> action, QWidget *parent)
    : QWidget(parent), m_message(new QLabel(message, this))
{
    m_message->setFont(uiFont(12));
    m_message->setWordWrap(true);
    // Plain text keeps any markup in the message from being interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::error));
    m_message->setPalette(palette);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 9, 20, 9);
    row->setSpacing(8);
    // Stretch 1 gives the message all leftover width, so the button keeps only its own width.
    row->addWidget(m_message, 1, Qt::AlignTop);
    if (action) {
        m_button = new PillButton(action->title, std::nullopt, false, buttonHeight, this);
        // The callback is captured by value, and an empty one makes a click do nothing.
        connect(m_button, &PillButton::clicked, this, [perform = action->perform] {
            if (perform)
                perform();
        });
        // The message's first line stands on the button title's baseline.
        const double lineHeight = QFontMetricsF(m_message->font()).height();
        // If the font's line height were 15, the top margin would be round((26 - 15) / 2) =
        // round(5.5) = 6 px, so the first line is centred on the button's height.
        m_message->setContentsMargins(0, int(std::round((buttonHeight - lineHeight) / 2)), 0, 0);
        row->addSpacing(4);
        row->addWidget(m_button, 0, Qt::AlignTop);
    }
    // As high as its wrapped message, never more: extra room in a column goes to the views around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ErrorBanner::message() const
{
    return m_message->text();
}

void ErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole rectangle is filled, with square corners and no border.
    painter.fillRect(rect(), toQColor(Theme::error, fillOpacity));
}

} // namespace quorvel::ui
