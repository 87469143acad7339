/*
 * Builds the account page of the settings: an AccountSection in an untitled block, and a support
 * block whose note and button follow the account store's token. The first constructor adapts a
 * DictationController and the system link opener into the second, so a successful login clears the
 * controller's signed-out error. Pressing the support button disables it and spawns a detached
 * task that asks the store for the support URL and opens it. The Shared record lets that task
 * re-enable the button only if the page still exists.
 */
#include "ui/settings/AccountTopic.h"

#include "base/Localization.h"
#include "base/async/TaskHandle.h"
#include "core/account/AccountStore.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/settings/AccountSection.h"
#include "ui/settings/LinkOpener.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QPointer>

namespace quorvel::ui {

namespace {

constexpr int supportSpacing = 12;
constexpr int supportButtonHeight = 28;

} // namespace

// Outlives the page while a support task holds it: `view` turns null once the page is destroyed,
// and `links` is the opener the task uses.
struct AccountTopic::Shared {
    QPointer<AccountTopic> view;
    LinkOpener *links = nullptr;
};

AccountTopic::AccountTopic(AccountStore &account, DictationController &dictation, PanelState &state, QWidget *parent)
    : AccountTopic(
          account,
          [controller = QPointer<DictationController>(&dictation)] {
              // The controller is held by QPointer, so a login after the controller is destroyed
              // does nothing here instead of touching a dangling reference.
              if (controller)
                  controller->clearError(DictationFailure::Cause::signedOut());
          },
          state, LinkOpener::system(), parent)
{
}

AccountTopic::AccountTopic(AccountStore &account, std::function<void()> onSignedIn, PanelState &state,
                           LinkOpener &links, QWidget *parent)
    : TopicScroll(parent), m_account(account), m_shared(std::make_shared<Shared>())
{
    m_shared->view = this;
    m_shared->links = &links;

    // The remedy lambda captures the panel by raw pointer, so it relies on the PanelState still
    // existing when a remedy is pressed; an empty performRemedy drops the remedy.
    PanelState *panel = &state;
    m_section = new AccountSection(
        account, std::move(onSignedIn),
        [panel](Remedy remedy) {
            if (panel->performRemedy)
                panel->performRemedy(remedy);
        },
        links);
    auto *accountBlock = new SettingsSection(std::nullopt, false);
    accountBlock->addContent(m_section);
    addBlock(accountBlock);

    auto *support = new SettingsSection(localized(u"Поддержка"), true);
    auto *row = new QHBoxLayout;
    row->setSpacing(supportSpacing);
    m_supportNote = new SettingsNote(QString(), false);
    m_supportButton =
        new PillButton(localized(u"Написать в поддержку"), QStringLiteral("paperplane"), false, supportButtonHeight);
    row->addWidget(m_supportNote, 1, Qt::AlignVCenter);
    row->addWidget(m_supportButton, 0, Qt::AlignVCenter);
    support->addContent(row);
    addBlock(support);

    connect(m_supportButton, &QAbstractButton::clicked, this, &AccountTopic::openSupport);
    // The note is rewritten on every token change, and once right here for the state at
    // construction.
    connect(&account, &AccountStore::tokenChanged, this, &AccountTopic::showSupportNote);
    showSupportNote();
}

AccountTopic::~AccountTopic() = default;

void AccountTopic::showSupportNote()
{
    m_supportNote->setText(m_account.token()
                               ? localized(u"Ответим в Telegram. По этой кнопке мы сразу увидим ваш аккаунт.")
                               : localized(u"Ответим в Telegram."));
}

namespace {

// Runs to its end also when the page has gone: the user asked for the chat and still gets it.
QCoro::Task<void> fetchAndOpenSupport(QPointer<AccountStore> account, LinkOpener *links, std::function<void()> done)
{
    // With the store already gone nothing is fetched or opened, but `done` still runs so the
    // button comes back.
    if (account) {
        QCoro::Task<QUrl> fetch = account->supportURL();
        const QUrl url = co_await fetch;
        links->open(url);
    }
    done();
}

} // namespace

void AccountTopic::openSupport()
{
    // A second call while a fetch runs is ignored; this also covers direct calls to openSupport,
    // which a disabled button does not stop.
    if (m_openingSupport)
        return;
    m_openingSupport = true;
    m_supportButton->setEnabled(false);
    // The task copies the shared record rather than `this`, so it never reaches a destroyed page;
    // `done` checks the QPointer before calling back.
    std::shared_ptr<Shared> shared = m_shared;
    QPointer<AccountStore> account(&m_account);
    auto done = [shared] {
        if (shared->view)
            shared->view->supportOpened();
    };
    spawnDetached([account, shared, done] { return fetchAndOpenSupport(account, shared->links, done); });
}

void AccountTopic::supportOpened()
{
    m_openingSupport = false;
    m_supportButton->setEnabled(true);
}

} // namespace quorvel::ui
