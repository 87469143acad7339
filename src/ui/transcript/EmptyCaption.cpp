/*
 * Builds the idle caption: a row with the record key's cap and the prompt, above a wrapped
 * explanation in the secondary colour, in a column whose trailing stretch keeps everything at the
 * top. After construction only the cap's label changes, through setKey; the two texts are fixed
 * strings that others can also read through prompt and explanation.
 */
#include "ui/transcript/EmptyCaption.h"

#include "ui/controls/Keycap.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::ui {

EmptyCaption::EmptyCaption(const QString &key, QWidget *parent) : QWidget(parent), m_keycap(new Keycap(key))
{
    auto *column = new QVBoxLayout(this);
    // Side margins of panelInset, 22 px on top and none at the bottom, where the trailing stretch
    // takes the remaining height.
    column->setContentsMargins(layout::panelInset, 22, layout::panelInset, 0);
    column->setSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_keycap, 0, Qt::AlignVCenter);
    auto *prompt = new QLabel(EmptyCaption::prompt());
    prompt->setFont(uiFont(19));
    row->addWidget(prompt, 0, Qt::AlignVCenter);
    // The stretch keeps the cap and the prompt together at the left instead of spreading them
    // across the row.
    row->addStretch();
    column->addLayout(row);

    auto *explanation = new QLabel(EmptyCaption::explanation());
    explanation->setFont(uiFont(13));
    explanation->setWordWrap(true);
    QPalette palette = explanation->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    explanation->setPalette(palette);
    column->addWidget(explanation);
    column->addStretch();
}

QString EmptyCaption::key() const
{
    return m_keycap->label();
}

void EmptyCaption::setKey(const QString &key)
{
    // Relabels the cap only on a real change, so the owner may hand the same key again at no cost.
    if (key != m_keycap->label())
        m_keycap->setLabel(key);
}

QString EmptyCaption::prompt()
{
    return QStringLiteral("и говорите");
}

QString EmptyCaption::explanation()
{
    return QStringLiteral(
        "Текст будет появляться здесь, пока вы говорите. После остановки он сразу окажется в буфере обмена.");
}

} // namespace quorvel::ui
