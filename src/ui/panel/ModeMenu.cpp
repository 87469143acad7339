/*
 * Implements the header's mode capsule. The base button gets a factory that builds a fresh mode
 * menu on every click, or gives back null once the controller or panel state is gone. refresh
 * reads the mode chosen for the context bundle ID and sets the label's symbol and title, the
 * accessible name and the tooltip. It runs at construction and on every mode, per-app, custom-mode
 * or context-application change. When the label's content changes, the button resizes itself and
 * re-centres the label vertically.
 */
#include "ui/panel/ModeMenu.h"

#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/menus/MenuButtonLabel.h"
#include "ui/menus/ModeMenus.h"

#include <QMenu>
#include <QPointer>

namespace quorvel::ui {

ModeMenu::ModeMenu(DictationController &dictation, PanelState &state, QWidget *parent)
    : CapsuleMenuButton(
          new MenuButtonLabel,
          [dictation = QPointer<DictationController>(&dictation), state = QPointer<PanelState>(&state)]() -> QMenu * {
              // Without both objects no menu is built and the factory returns null.
              if (!dictation || !state)
                  return nullptr;
              return makeModeMenu(*dictation, *state);
          },
          10, parent),
      m_dictation(dictation), m_label(static_cast<MenuButtonLabel *>(label()))
{
    AppSettings &settings = dictation.settings();
    connect(&settings, &AppSettings::modeChanged, this, &ModeMenu::refresh);
    connect(&settings, &AppSettings::modeByAppChanged, this, &ModeMenu::refresh);
    connect(&settings, &AppSettings::customModesChanged, this, &ModeMenu::refresh);
    connect(&dictation, &DictationController::contextBundleIDChanged, this, &ModeMenu::refresh);
    connect(&dictation, &DictationController::contextAppNameChanged, this, &ModeMenu::refresh);
    // A new label size: the button takes its new size and places the label again.
    connect(m_label, &MenuButtonLabel::contentChanged, this, [this] {
        updateGeometry();
        resize(sizeHint());
        const QSize hint = m_label->sizeHint();
        // The label keeps its x and is centred vertically. For example, a 24-px button with a
        // 16-px label puts the label at y 4.
        m_label->setGeometry(m_label->x(), (height() - hint.height()) / 2, hint.width(), hint.height());
    });
    // Fills the label before the first show, because no signal has fired yet.
    refresh();
}

QString ModeMenu::helpText(const std::optional<QString> &applicationName)
{
    // With an application name, the tooltip says the choice is remembered for that program.
    // Without one, it says the mode applies after recording stops.
    if (applicationName)
        return QStringLiteral("Режим обработки для «") + *applicationName +
               QStringLiteral("» — запоминается для этой программы");
    return QStringLiteral("Режим обработки: применяется после остановки записи");
}

void ModeMenu::refresh()
{
    const ModeChoice choice = m_dictation.settings().modeForApp(m_dictation.contextBundleID());
    // Only the built-in as-is choice gets the plain alignment symbol. Every other built-in or
    // custom mode shows the wand.
    const bool asIs = choice == ModeChoice::builtIn(ProcessingMode::asIs);
    m_label->setSymbol(
        MenuButtonLabel::Symbol{asIs ? QStringLiteral("text.alignleft") : QStringLiteral("wand.and.stars"), 10.5,
                                FontWeight::medium, Theme::secondary});
    const QString title = m_dictation.title(choice);
    m_label->setText(MenuButtonLabel::Text{title, uiFont(12, FontWeight::medium), Theme::text});
    setAccessibleName(title);
    // contextAppName is optional, and helpText picks the wording from whether it holds a name.
    setToolTip(plainToolTip(helpText(m_dictation.contextAppName())));
}

} // namespace quorvel::ui
