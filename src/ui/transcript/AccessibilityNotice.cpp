/*
 * Lays out the notice strip: a hand symbol in its own column, then a column with the wrapped
 * message above a row holding the dismiss button, whose click clears the controller's need for
 * accessibility.
 */
#include "ui/transcript/AccessibilityNotice.h"

#include "engine/session/DictationController.h"
#include "ui/transcript/BorderlessButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel::ui {

AccessibilityNotice::AccessibilityNotice(DictationController &dictation, QWidget *parent)
    : SeparatedStrip(parent), m_later(new BorderlessButton(QStringLiteral("Не сейчас"), Theme::secondary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *hand = symbolLabel(QStringLiteral("hand.raised"), 12, FontWeight::semibold, Theme::accent, this);
    auto *handColumn = new QVBoxLayout;
    // The 2-px top margin and the stretch keep the hand at the top instead of centred against the
    // wrapped text.
    handColumn->setContentsMargins(0, 2, 0, 0);
    handColumn->addWidget(hand);
    handColumn->addStretch();
    row->addLayout(handColumn);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *text = new QLabel(message());
    text->setFont(uiFont(12));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_later, 0, Qt::AlignVCenter);
    buttons->addStretch();
    column->addLayout(buttons);
    // Stretch 1 gives the text column the spare width to wrap in.
    row->addLayout(column, 1);

    // Captured as a QPointer, so a click after the controller is gone does nothing.
    connect(m_later, &QAbstractButton::clicked, this, [dictation = QPointer<DictationController>(&dictation)] {
        if (dictation)
            dictation->setNeedsAccessibility(false);
    });
}

QString AccessibilityNotice::message()
{
    return QStringLiteral("Чтобы быстрая диктовка вставляла текст сама, нужен сеанс X11 с расширением XTEST. "
                          "Сейчас текст в буфере — вставьте его через Ctrl+V.");
}

} // namespace quorvel::ui
