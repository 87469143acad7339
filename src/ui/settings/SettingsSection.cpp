#include "ui/settings/SettingsSection.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel::ui {

SettingsSection::SettingsSection(std::optional<QString> title, bool last, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_last(last)
{
    m_column->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    m_column->setSpacing(spacing);
    // No alignment for the column as a whole: it would size the column to its widest child's
    // preferred width, and a wrapping note laid out narrower than the height it was given for would be
    // cut. Each child starts at the leading edge anyway; wide ones take the block's width.
    if (title) {
        m_title = new QLabel(*title, this);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(uiFont(11, FontWeight::semibold));
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
        m_title->setPalette(palette);
        m_column->addWidget(m_title);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void SettingsSection::addContent(QWidget *content)
{
    m_column->addWidget(content);
}

void SettingsSection::addContent(QLayout *content)
{
    m_column->addLayout(content);
}

void SettingsSection::setLast(bool last)
{
    if (last == m_last)
        return;
    m_last = last;
    update();
}

void SettingsSection::paintEvent(QPaintEvent *)
{
    if (m_last)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), toQColor(Theme::separator));
}

} // namespace quorvel::ui
