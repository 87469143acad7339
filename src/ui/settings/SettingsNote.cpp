/*
 * Sets up a wrapping label for notes. It asks for height for width with a Minimum vertical policy,
 * so layouts give it the full wrapped height.
 */
#include "ui/settings/SettingsNote.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

namespace quorvel::ui {

SettingsNote::SettingsNote(const QString &text, bool error, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(uiFont(11));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setError(error);
}

void SettingsNote::setError(bool error)
{
    m_error = error;
    // The palette is copied so the other roles are kept; QLabel draws its text in WindowText.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toQColor(error ? Theme::error : Theme::secondary));
    setPalette(colours);
}

} // namespace quorvel::ui
