/*
 * Lays out the panel's 40-px header row and keeps it in step with the panel state, the dictation
 * and the settings. refresh sets the button states and help texts, compact mode and the key hint
 * from the current width, then calls placeModeMenu. placeModeMenu centres the mode button over the
 * row and splits the room between it and the status line. Placement runs again on label or status
 * content changes, on any layout request and on resize, because each of these changes the widths
 * it works from.
 */
#include "ui/panel/PanelHeader.h"

#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/menus/MenuButtonLabel.h"
#include "ui/panel/ModeMenu.h"
#include "ui/panel/StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

// The panel state parameter is unused. An empty result hides the hint label in refresh.
QString keyHint(const DictationController &dictation, const PanelState &)
{
    if (dictation.isBusy() || !dictation.current())
        return {};
    return dictation.settings().recordHotKey().displayString() + QStringLiteral(" — диктовать");
}

PanelHeader::PanelHeader(DictationController &dictation, PanelState &state, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state),
      m_sidebar(new IconButton(QStringLiteral("sidebar.left"), QString(), false)),
      m_status(new StatusLine(dictation, false, clock)), m_hint(new QLabel),
      m_settings(new IconButton(QStringLiteral("gearshape"), QString(), false)),
      m_mode(new ModeMenu(dictation, state, this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(leadingInset, 0, trailingInset, 0);
    row->setSpacing(10);
    row->addWidget(m_sidebar, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setFont(uiFont(11));
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    m_hint->setPalette(palette);
    m_hint->setWordWrap(false);
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    // Over the row, not in it: the mode button stays centred whatever the row holds.
    m_mode->raise();

    connect(m_sidebar, &QAbstractButton::clicked, &state, &PanelState::toggleSidebar);
    connect(m_settings, &QAbstractButton::clicked, &state,
            [&state] { state.setShowingSettings(!state.showingSettings()); });
    connect(&state, &PanelState::sidebarOpenChanged, this, &PanelHeader::refresh);
    connect(&state, &PanelState::showingSettingsChanged, this, &PanelHeader::refresh);
    connect(&dictation, &DictationController::phaseChanged, this, &PanelHeader::refresh);
    connect(&dictation, &DictationController::currentIDChanged, this, &PanelHeader::refresh);
    connect(&dictation.history(), &HistoryStore::itemsChanged, this, &PanelHeader::refresh);
    connect(&dictation.settings(), &AppSettings::recordHotKeyChanged, this, &PanelHeader::refresh);
    connect(m_mode->modeLabel(), &MenuButtonLabel::contentChanged, this, &PanelHeader::placeModeMenu);
    connect(m_status, &StatusLine::contentChanged, this, &PanelHeader::placeModeMenu);
    refresh();
}

QSize PanelHeader::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), height);
}

void PanelHeader::refresh()
{
    const bool open = m_state.sidebarOpen();
    m_sidebar->setActive(open);
    m_sidebar->setHelp(open ? QStringLiteral("Скрыть историю") : QStringLiteral("Показать историю"));
    const bool settings = m_state.showingSettings();
    m_settings->setActive(settings);
    m_settings->setHelp(settings ? QStringLiteral("Закрыть настройки") : QStringLiteral("Настройки"));
    // The settings button is disabled while a dictation is busy.
    m_settings->setEnabled(!m_dictation.isBusy());

    const int w = width();
    m_status->setCompact(w < compactBelow);
    const QString hint = keyHint(m_dictation, m_state);
    m_hint->setText(hint);
    // The hint needs at least 600 px and a non-empty text. At 599 px it hides even with text.
    m_hint->setVisible(w >= hintFrom && !hint.isEmpty());
    // Placement runs after the hint's visibility is set, because the right limit depends on it.
    placeModeMenu();
}

void PanelHeader::placeModeMenu()
{
    // For example, at width 500 the middle is 12 + (500 − 22) / 2 = 251, one past the header's own
    // middle of 250.
    const int w = width();
    // Centred in the row between its insets, which differ by 2 px: 1 px right of the header's middle.
    const double middle = leadingInset + (w - leadingInset - trailingInset) / 2.0;
    // The texts beside the button: the status line on the left, the hint or the settings button on the
    // right (the row's fixed parts are laid out by their own sizes, whatever the row's state).
    const int statusLeft = leadingInset + m_sidebar->sizeHint().width() + 10;
    int rightLimit = w - trailingInset - m_settings->sizeHint().width();
    // isHidden reflects the explicit setVisible above even before the header is shown, unlike
    // isVisible.
    if (!m_hint->isHidden())
        rightLimit -= 10 + m_hint->sizeHint().width();
    const double rightHalf = rightLimit - gap - middle;
    // The widest centred button that leaves `status` px to the status line.
    const auto buttonRoom = [&](int status) {
        // The button is centred, so its width is twice the smaller half-room. A 100-px half on the
        // left and a 150-px half on the right give a 200-px button.
        return int(std::floor(2 * std::min(middle - (statusLeft + status + gap), rightHalf)));
    };

    const int statusWhole = m_status->sizeHint().width();
    // The status line's essential width never counts as more than its whole width.
    const int statusEssential = std::min(statusWhole, m_status->essentialWidth());
    const int buttonWhole = m_mode->sizeHint().width();
    // The narrowest button is its chrome plus the label's narrowest width.
    const int buttonNarrowest =
        buttonWhole - m_mode->modeLabel()->sizeHint().width() + m_mode->modeLabel()->narrowestWidth();
    int button = buttonWhole;
    // The button shrinks only when the whole one does not fit beside the essential status. It
    // never goes below its narrowest, even when that exceeds the room.
    if (buttonRoom(statusEssential) < buttonWhole)
        button = std::max(buttonNarrowest, buttonRoom(statusEssential));
    const int buttonX = int(std::lround(middle - button / 2.0));
    // The status line gets the room left of the button minus the gap, clamped between 0 and its
    // whole width.
    m_status->setMaximumWidth(std::clamp(buttonX - gap - statusLeft, 0, statusWhole));

    m_mode->resize(button, m_mode->sizeHint().height());
    // The button is centred vertically in the fixed header height.
    m_mode->move(buttonX, (height - m_mode->height()) / 2);
}

bool PanelHeader::event(QEvent *event)
{
    // The base class handles the event first. Placement then reads the sizes that the layout
    // request has settled.
    const bool handled = QWidget::event(event);
    // A part of the row asked for another size (the recording time grew a digit): place again.
    if (event->type() == QEvent::LayoutRequest)
        placeModeMenu();
    return handled;
}

void PanelHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize re-runs refresh, because compact mode, hint visibility and placement all depend on
    // the width.
    refresh();
}

} // namespace quorvel::ui
