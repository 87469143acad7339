/*
 * Builds the placeholder page: one centred label with the program's name in a semibold UI font of
 * size 15, tinted with the theme's secondary colour through the label's palette.
 */
#include "ui/shell/PanelPlaceholder.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::ui {

PanelPlaceholder::PanelPlaceholder(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Quorvel"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(uiFont(15, FontWeight::semibold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    title->setPalette(palette);
    layout->addWidget(title);
}

} // namespace quorvel::ui
