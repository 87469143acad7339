/*
 * Shows the topic's title or the breadcrumb to an edited mode, kept in step with PanelState and
 * the custom modes. refresh runs once in the constructor and again on topic, edited-mode and
 * custom-mode changes, and each time it recomputes the margins, the visibility of the crumb and
 * chevron, and the title from scratch. The crumb's action only clears the edited mode; the topic
 * stays on modes, so the next refresh shows that topic's plain title.
 */
#include "ui/settings/TopicHeader.h"

#include "base/Localization.h"
#include "core/settings/AppSettings.h"
#include "core/theme/Theme.h"
#include "engine/session/DictationController.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/Crumb.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel::ui {

namespace {

// The crumb's own padding would push its text off the header's inset; it stands that much further out.
constexpr int crumbOutset = 6;

} // namespace

TopicHeader::TopicHeader(DictationController &dictation, PanelState &state, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_row(new QHBoxLayout(this)),
      m_crumb(new Crumb(
          localized(u"Режимы"), [this] { m_state.setEditingModeID(std::nullopt); }, this)),
      m_chevron(new QLabel(this)), m_title(new QLabel(this))
{
    // Here height names the class's 40 constant, which hides QWidget::height() inside the class.
    setFixedHeight(height);
    m_row->setSpacing(2);
    m_crumb->setToolTip(localized(u"К списку режимов — Esc"));
    m_row->addWidget(m_crumb, 0, Qt::AlignVCenter);
    // Rendered once with the colour and pixel ratio at construction; nothing later redraws it.
    m_chevron->setPixmap(symbols::pixmap(QStringLiteral("chevron.right"), 9, FontWeight::semibold,
                                         toQColor(Theme::secondary), devicePixelRatioF()));
    // Adds 6 px between chevron and title on top of the row's 2-px spacing.
    m_chevron->setContentsMargins(0, 0, 6, 0);
    m_row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(uiFont(12, FontWeight::semibold));
    m_row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_row->addStretch(1);

    connect(&m_state, &PanelState::settingsTopicChanged, this, &TopicHeader::refresh);
    connect(&m_state, &PanelState::editingModeIDChanged, this, &TopicHeader::refresh);
    connect(&m_dictation.settings(), &AppSettings::customModesChanged, this, &TopicHeader::refresh);
    refresh();
}

QString TopicHeader::editedModeName(const AppSettings &settings, const std::optional<QUuid> &modeID)
{
    // The first mode with that id decides. A name that trims to empty breaks out to the fallback,
    // just as a missing id or a deleted mode does: "  " gives "Новый режим".
    if (modeID)
        for (const CustomMode &mode : settings.customModes())
            if (mode.id == *modeID) {
                const QString name = mode.name.trimmed();
                if (!name.isEmpty())
                    return name;
                break;
            }
    return localized(u"Новый режим");
}

bool TopicHeader::showsBreadcrumb() const
{
    // Only the edited identifier counts, not whether its mode still exists.
    return m_state.settingsTopic() == SettingsTopic::modes && m_state.editingModeID().has_value();
}

void TopicHeader::refresh()
{
    const bool crumb = showsBreadcrumb();
    // While the crumb shows, the left margin shrinks by 6 so the crumb's padded text starts where
    // a plain title would.
    m_row->setContentsMargins(layout::panelInset - (crumb ? crumbOutset : 0), 0, layout::panelInset, 0);
    m_crumb->setVisible(crumb);
    m_chevron->setVisible(crumb);
    // A deleted mode whose id is still set keeps the crumb, and the title falls back to "Новый
    // режим".
    m_title->setText(crumb ? editedModeName(m_dictation.settings(), m_state.editingModeID())
                           : title(m_state.settingsTopic()));
}

} // namespace quorvel::ui
