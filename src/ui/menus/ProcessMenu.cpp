/*
 * Builds the process capsule button: its label shows either the given title as text or a wand
 * symbol, and its menu factory builds a fresh process menu on each click. The constructor connects
 * the controller's jobsChanged and currentIDChanged signals to refresh, and calls refresh once so
 * the button starts in the right state before any signal arrives. The controller is held by
 * reference for refresh, while the factory holds QPointers of its own.
 */
#include "ui/menus/ProcessMenu.h"

#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Fonts.h"
#include "ui/menus/MenuButtonLabel.h"
#include "ui/menus/ModeMenus.h"

#include <QMenu>
#include <QPointer>

namespace quorvel::ui {

namespace {

MenuButtonLabel *processLabel(const std::optional<QString> &title)
{
    auto *label = new MenuButtonLabel;
    if (title)
        label->setText(MenuButtonLabel::Text{*title, uiFont(11.5, FontWeight::medium), Theme::secondary});
    else
        label->setSymbol(
            MenuButtonLabel::Symbol{QStringLiteral("wand.and.stars"), 11, FontWeight::medium, Theme::secondary});
    // Without a title the button is still named for assistive technologies.
    label->setAccessibleName(title ? *title : QStringLiteral("Обработать"));
    return label;
}

} // namespace

ProcessMenu::ProcessMenu(const std::optional<QString> &title, DictationController &dictation, PanelState &state,
                         QWidget *parent)
    : CapsuleMenuButton(
          processLabel(title),
          [dictation = QPointer<DictationController>(&dictation), state = QPointer<PanelState>(&state)]() -> QMenu * {
              // Returns no menu when the controller or the panel state is gone, rather than
              // dereferencing a dead object.
              if (!dictation || !state)
                  return nullptr;
              return makeProcessMenu(*dictation, *state);
          },
          title ? 11 : 9, parent),
      m_dictation(dictation)
{
    setToolTip(helpText());
    connect(&dictation, &DictationController::jobsChanged, this, &ProcessMenu::refresh);
    connect(&dictation, &DictationController::currentIDChanged, this, &ProcessMenu::refresh);
    refresh();
}

QString ProcessMenu::helpText()
{
    return QStringLiteral("Обработать исходник в другом режиме — получится новая версия");
}

void ProcessMenu::refresh()
{
    // Enabled only while the controller reports no current job; any running job disables it.
    setEnabled(m_dictation.currentJob() == nullptr);
}

} // namespace quorvel::ui
