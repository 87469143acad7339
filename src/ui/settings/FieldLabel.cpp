/*
 * Sets up a caption label: plain text format so markup shows literally, an 11 px semibold font,
 * and the secondary theme colour as WindowText.
 */
#include "ui/settings/FieldLabel.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

namespace quorvel::ui {

FieldLabel::FieldLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(uiFont(11, FontWeight::semibold));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    setPalette(colours);
}

} // namespace quorvel::ui
