/*
 * Builds the fixed-height strip that asks what to do with an unsaved edit. A warning symbol and a
 * title sit on the left, and a stretch pushes the three buttons to the right edge. Each button
 * only forwards to the dictation controller: Отмена calls clearPendingAction, and the other two
 * call resolvePendingAction with false or true. Return and Enter press the save button from
 * anywhere in the window.
 */
#include "ui/transcript/UnsavedBar.h"

#include "engine/session/DictationController.h"
#include "ui/controls/PillButton.h"
#include "ui/transcript/BorderlessButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>

namespace quorvel::ui {

UnsavedBar::UnsavedBar(DictationController &dictation, QWidget *parent)
    : SeparatedStrip(parent), m_cancel(new BorderlessButton(QStringLiteral("Отмена"), Theme::secondary)),
      m_discard(new PillButton(QStringLiteral("Не сохранять"), std::nullopt, false, 26)),
      m_save(new PillButton(QStringLiteral("Сохранить"), std::nullopt, false, 26))
{
    // Always its whole height: the area reveals it by moving it up from the bottom edge.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed here and returned by sizeHint below, so both agree at barHeight.
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(symbolLabel(QStringLiteral("exclamationmark.circle"), 12, FontWeight::semibold, Theme::accent, this),
                   0, Qt::AlignVCenter);
    auto *title = new QLabel(QStringLiteral("Правка не сохранена"));
    title->setFont(uiFont(12, FontWeight::medium));
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // This spacer is sized from the row's spacing, 6 − 8 = −2 px with the spacing set above, to
    // tighten the gap before the cancel button.
    row->addSpacing(6 - row->spacing());
    m_cancel->setToolTip(QStringLiteral("Esc"));
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    row->addWidget(m_discard, 0, Qt::AlignVCenter);
    m_save->setToolTip(QStringLiteral("Сохранить правку как версию (Enter)"));
    row->addWidget(m_save, 0, Qt::AlignVCenter);

    // Each lambda checks this QPointer, so a click after the controller is destroyed does nothing.
    const QPointer<DictationController> model(&dictation);
    connect(m_cancel, &QAbstractButton::clicked, this, [model] {
        if (model)
            model->clearPendingAction();
    });
    connect(m_discard, &QAbstractButton::clicked, this, [model] {
        if (model)
            model->resolvePendingAction(false);
    });
    // Saving copies the saved text and then runs the waiting action.
    connect(m_save, &QAbstractButton::clicked, this, [model] {
        if (model)
            model->resolvePendingAction(true);
    });
    // The default action. A focused text field takes Return for itself first, as it should.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // WindowShortcut makes the keys work wherever focus is in the bar's window, not only when
        // the bar itself has focus.
        shortcut->setContext(Qt::WindowShortcut);
        // Both keys go through click(), so they take the same path as a mouse press, including the
        // clicked connection above.
        connect(shortcut, &QShortcut::activated, m_save, &QAbstractButton::click);
    }
}

QSize UnsavedBar::sizeHint() const
{
    // Only the width comes from SeparatedStrip; the height stays barHeight whatever the base class
    // suggests.
    return QSize(SeparatedStrip::sizeHint().width(), barHeight);
}

} // namespace quorvel::ui
