#include "ui/settings/SettingsView.h"

#include "core/account/AccountStore.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Motion.h"
#include "ui/settings/AccountTopic.h"
#include "ui/settings/DictationTopic.h"
#include "ui/settings/MicrophoneTopic.h"
#include "ui/settings/ModeEditor.h"
#include "ui/settings/ModesTopic.h"
#include "ui/settings/ProgramTopic.h"
#include "ui/settings/SeparatorLine.h"
#include "ui/settings/TopicColumn.h"
#include "ui/settings/TopicHeader.h"
#include "ui/settings/TopicScroll.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace quorvel::ui {

namespace {

constexpr int topicColumnWidth = 188;

bool isEmptyMode(const CustomMode &mode)
{
    return mode.name.isEmpty() && mode.instruction.trimmed().isEmpty();
}

} // namespace

SettingsView::SettingsView(DictationController &dictation, PanelState &state, DelayedCalls &calls, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_calls(calls),
      m_column(new TopicColumn(dictation, state, calls, this)), m_header(new TopicHeader(dictation, state)),
      m_pageArea(new QWidget), m_pageSlot(new QVBoxLayout(m_pageArea)), m_fadingPage(new QLabel(m_pageArea)),
      m_fade(nullptr)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column->setFixedWidth(topicColumnWidth);
    row->addWidget(m_column);
    row->addWidget(new SeparatorLine(Qt::Vertical, this));

    auto *right = new QWidget(this);
    right->setMinimumWidth(layout::mainColumnMinWidth);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    m_header->setParent(right);
    rightColumn->addWidget(m_header);
    rightColumn->addWidget(new SeparatorLine(Qt::Horizontal, right));
    m_pageArea->setParent(right);
    m_pageSlot->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_pageArea, 1);
    row->addWidget(right, 1);

    // The previous page, drawn over the new one while it fades out.
    m_fadingPage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fadingPage->hide();
    m_fade = new Transition(
        0,
        [this](double progress) {
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_fadingPage->graphicsEffect()))
                effect->setOpacity(1 - progress);
            if (m_page)
                if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_page->graphicsEffect()))
                    effect->setOpacity(progress);
            if (progress >= 1) {
                m_fadingPage->hide();
                m_fadingPage->setGraphicsEffect(nullptr);
                m_fadingPage->clear();
                if (m_page)
                    m_page->setGraphicsEffect(nullptr);
            }
        },
        this);

    m_trustTimer.setInterval(trustInterval);
    m_trustTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_trustTimer, &QTimer::timeout, this, [this] { m_state.refreshTrust(); });

    connect(&m_state, &PanelState::showingSettingsChanged, this, &SettingsView::follow);
    connect(&m_state, &PanelState::settingsTopicChanged, this, &SettingsView::updatePage);
    connect(&m_state, &PanelState::editingModeIDChanged, this, &SettingsView::updatePage);
    connect(&m_dictation.settings(), &AppSettings::customModesChanged, this, &SettingsView::updatePage);

    // Made while the settings are already asked for (the panel makes its face on demand): they open
    // when the view comes on screen.
    m_asked = m_state.showingSettings();
}

SettingsView::~SettingsView()
{
    disconnect(&m_dictation.settings(), nullptr, this, nullptr);
    disconnect(&m_state, nullptr, this, nullptr);
    m_open = false;
    if (auto *editor = qobject_cast<ModeEditor *>(m_page.data()))
        editor->leave();
}

void SettingsView::setOnQuit(std::function<void()> quit)
{
    m_column->onQuit = std::move(quit);
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_onScreen = true;
    follow();
}

void SettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
    follow();
}

void SettingsView::follow()
{
    const bool asked = m_state.showingSettings();
    const bool wasAsked = std::exchange(m_asked, asked);
    if (!asked) {
        if (wasAsked)
            close();
        return;
    }
    // Asked for while a dictation keeps the dictation face up, or while the panel is hidden: nothing
    // is prepared and no page takes the keyboard behind the user's back; the trust is not read.
    if (!m_onScreen) {
        m_trustTimer.stop();
        return;
    }
    if (!m_open)
        open();
    else if (!m_trustTimer.isActive())
        m_trustTimer.start();
}

void SettingsView::open()
{
    if (m_open)
        return;
    m_open = true;
    prepare();
    updatePage();
    m_trustTimer.start();
    m_column->startFocusWait();
}

void SettingsView::close()
{
    if (!m_open) {
        discardUnseenMode();
        return;
    }
    m_open = false;
    m_trustTimer.stop();
    // Leaving the settings takes the editor off screen: an untouched new mode goes with it.
    dropPage();
    m_identity.clear();
}

void SettingsView::discardUnseenMode()
{
    // "Новый режим…" during a dictation asks for the settings on a new empty mode; when they are left
    // before ever coming on screen, no editor was there to discard it, and it would keep a slot and a
    // digit key for good.
    const std::optional<QUuid> edited = m_state.editingModeID();
    if (!edited)
        return;
    for (const CustomMode &mode : m_dictation.settings().customModes())
        if (mode.id == *edited && isEmptyMode(mode)) {
            m_state.setEditingModeID(std::nullopt);
            m_dictation.settings().deleteCustomMode(mode.id);
            return;
        }
}

bool SettingsView::isSignedIn() const
{
    return m_dictation.account() && m_dictation.account()->token();
}

void SettingsView::prepare()
{
    if (!isSignedIn()) {
        // "Новый режим…" chosen while signed out adds a mode whose editor never shows here: the account
        // page does. Left alone it would keep a slot and a digit key for good, so it goes now, as the
        // editor's own discard would take it.
        discardUnseenMode();
        m_state.setSettingsTopic(SettingsTopic::account);
    }
    m_state.refreshTrust();
    if (m_state.requestKeyboard)
        m_state.requestKeyboard();
}

QString SettingsView::pageKey() const
{
    QString key = rawValue(m_state.settingsTopic());
    if (const std::optional<QUuid> edited = m_state.editingModeID())
        key += QLatin1Char(':') + edited->toString(QUuid::WithoutBraces).toUpper();
    return key;
}

bool SettingsView::isEditing() const
{
    const std::optional<QUuid> edited = m_state.editingModeID();
    if (m_state.settingsTopic() != SettingsTopic::modes || !edited)
        return false;
    for (const CustomMode &mode : m_dictation.settings().customModes())
        if (mode.id == *edited)
            return true;
    return false;
}

QString SettingsView::pageIdentity() const
{
    // The key alone would keep the editor of a mode deleted elsewhere; the list must replace it.
    return pageKey() + (isEditing() ? QStringLiteral("#editor") : QString());
}

void SettingsView::updatePage()
{
    if (!m_open)
        return;
    if (m_switching) {
        // A page going away (an editor discarding its mode) or coming (an editor storing what it
        // loaded) changed the settings; the loop below looks again.
        m_again = true;
        return;
    }
    m_switching = true;
    QPixmap previous;
    do {
        m_again = false;
        if (m_page && pageIdentity() == m_identity)
            continue;
        if (m_page && previous.isNull() && m_page->isVisible())
            previous = m_page->grab();
        dropPage();
        m_identity = pageIdentity();
        m_page = makePage();
        m_pageSlot->addWidget(m_page);
    } while (m_again);
    m_switching = false;
    if (!previous.isNull())
        crossFade(previous);
}

QWidget *SettingsView::makePage()
{
    if (isEditing())
        return new ModeEditor(m_dictation, m_state, *m_state.editingModeID(), m_calls);
    return makeTopicPage(m_state.settingsTopic(), m_dictation, m_state);
}

QWidget *SettingsView::makeTopicPage(SettingsTopic topic, DictationController &dictation, PanelState &state)
{
    switch (topic) {
    case SettingsTopic::account:
        // The application always has an account store; a view made without one shows an empty page.
        if (AccountStore *account = dictation.account())
            return new AccountTopic(*account, dictation, state);
        break;
    case SettingsTopic::dictation:
        return new DictationTopic(dictation.settings(), state);
    case SettingsTopic::modes:
        return new ModesTopic(dictation, state);
    case SettingsTopic::microphone:
        return new MicrophoneTopic(dictation.settings());
    case SettingsTopic::app:
        return new ProgramTopic(dictation.settings(), state);
    }
    return new TopicScroll;
}

void SettingsView::dropPage()
{
    if (!m_page)
        return;
    QWidget *page = m_page;
    m_page = nullptr;
    if (auto *editor = qobject_cast<ModeEditor *>(page))
        editor->leave();
    page->hide();
    // Later: the page may be the one whose button asked for the change.
    page->deleteLater();
}

void SettingsView::crossFade(const QPixmap &previous)
{
    m_fadingPage->setPixmap(previous);
    m_fadingPage->setGeometry(QRect(QPoint(0, 0), previous.deviceIndependentSize().toSize()));
    auto *oldFade = new QGraphicsOpacityEffect(m_fadingPage);
    m_fadingPage->setGraphicsEffect(oldFade);
    m_fadingPage->show();
    m_fadingPage->raise();
    if (m_page) {
        auto *newFade = new QGraphicsOpacityEffect(m_page);
        newFade->setOpacity(0);
        m_page->setGraphicsEffect(newFade);
    }
    m_fade->jumpTo(0);
    m_fade->animateTo(1, motion().highlight);
}

} // namespace quorvel::ui
