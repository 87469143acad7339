/*
 * Shows either a login form or a signed-in row with the email and a sign-out button, and the
 * account token's presence decides which. Store signals for the token and email re-run
 * showAccount. The form's look comes from m_busy, m_failure and m_remedy through showForm. A login
 * runs as a detached coroutine that holds the Shared block rather than the widget, so it can
 * finish after the view is gone and still call onSignedIn. Each time the view is shown it
 * refreshes the account, and that task is cancelled on hide and on destruction.
 */
#include "ui/settings/AccountSection.h"

#include "base/Localization.h"
#include "base/async/Cancelled.h"
#include "base/async/TaskHandle.h"
#include "core/account/AccountStore.h"
#include "core/api/ServerError.h"
#include "core/api/SiteLinks.h"
#include "platform/KeychainError.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ClampedText.h"
#include "ui/settings/LinkButton.h"
#include "ui/settings/PlaceholderField.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

constexpr int rowSpacing = 8;
constexpr int linkSpacing = 12;
constexpr int buttonHeight = 28;

// White space other than line breaks: tabs and the space separators (U+0020, U+00A0, U+2000...).
bool isBlank(QChar c)
{
    // Line breaks are not in Separator_Space, so they are not trimmed.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedEmail(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void setColour(QLabel *label, const ThemeColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    label->setPalette(palette);
}

} // namespace

// Outlives the widget: the login coroutine holds it by shared_ptr, and view becomes null once the
// widget is destroyed.
struct AccountSection::Shared {
    QPointer<AccountSection> view;
    std::function<void()> onSignedIn;
    // The refresh of the block's current showing; replacing or dropping it cancels it.
    TaskHandle<void> showing;
};

namespace {

QCoro::Task<void> refreshAccount(QPointer<AccountStore> account)
{
    // A store already destroyed makes this a no-op.
    if (!account)
        co_return;
    QCoro::Task<void> refresh = account->refresh();
    co_await refresh;
}

QCoro::Task<void> logOut(QPointer<AccountStore> account)
{
    if (!account)
        co_return;
    QCoro::Task<void> logout = account->logout();
    co_await logout;
}

} // namespace

AccountSection::AccountSection(AccountStore &account, std::function<void()> onSignedIn,
                               std::function<void(Remedy)> perform, LinkOpener &links, QWidget *parent)
    : QWidget(parent), m_account(account), m_perform(std::move(perform)), m_shared(std::make_shared<Shared>())
{
    // Read by runLogin to reach the widget, if it still exists, when the login ends.
    m_shared->view = this;
    m_shared->onSignedIn = std::move(onSignedIn);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_form = makeForm(links);
    m_signedIn = makeSignedIn();
    column->addWidget(m_form);
    column->addWidget(m_signedIn);

    connect(&m_account, &AccountStore::tokenChanged, this, &AccountSection::showAccount);
    connect(&m_account, &AccountStore::emailChanged, this, &AccountSection::showAccount);
    // showAccount picks the face and showForm fills the form's button and message; both need the
    // widgets made just above.
    showAccount();
    showForm();
}

AccountSection::~AccountSection()
{
    // Stops an account refresh still running when the widget is destroyed.
    m_shared->showing.cancel();
}

QWidget *AccountSection::makeForm(LinkOpener &links)
{
    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    m_email = new QLineEdit;
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(new PlaceholderField(localized(u"Почта"), m_email, form));

    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    column->addWidget(new PlaceholderField(localized(u"Пароль"), m_password, form));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(linkSpacing);
    m_loginButton = new PillButton(localized(u"Войти"), std::nullopt, false, buttonHeight, form);
    actions->addWidget(m_loginButton, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    actions->addWidget(new LinkButton(localized(u"Регистрация"), registerPageURL(), links, form), 0, Qt::AlignVCenter);
    actions->addWidget(new LinkButton(localized(u"Забыли пароль?"), resetPasswordPageURL(), links, form), 0,
                       Qt::AlignVCenter);
    column->addLayout(actions);

    m_message = new QLabel(form);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(uiFont(11));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_message);

    // Starts with an empty title; showForm shows it and titles it only when a remedy exists.
    m_remedyButton = new PillButton(QString(), std::nullopt, false, buttonHeight, form);
    column->addWidget(m_remedyButton, 0, Qt::AlignLeft);

    // Every edit re-evaluates whether the login button is enabled.
    connect(m_email, &QLineEdit::textChanged, this, &AccountSection::showForm);
    connect(m_password, &QLineEdit::textChanged, this, &AccountSection::showForm);
    // Return in the password field logs in even with an empty field: the server's answer explains.
    connect(m_password, &QLineEdit::returnPressed, this, &AccountSection::submit);
    connect(m_loginButton, &QAbstractButton::clicked, this, &AccountSection::submit);
    // Runs the remedy from the last failed login through the owner's callback, when both are set.
    connect(m_remedyButton, &QAbstractButton::clicked, this, [this] {
        if (m_remedy && m_perform)
            m_perform(*m_remedy);
    });
    return form;
}

QWidget *AccountSection::makeSignedIn()
{
    auto *view = new QWidget(this);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    // A long address is cut at its end, whole in the tool tip; the button keeps its place.
    m_accountEmail = new ClampedText(1, view);
    m_accountEmail->setWholeTextTip(true);
    m_accountEmail->setTextInteractionFlags(Qt::NoTextInteraction);
    m_accountEmail->setFont(uiFont(12.5, FontWeight::medium));
    setColour(m_accountEmail, Theme::text);
    row->addWidget(m_accountEmail, 1, Qt::AlignVCenter);
    m_signOutButton = new PillButton(localized(u"Выйти из аккаунта"), std::nullopt, false, buttonHeight, view);
    row->addWidget(m_signOutButton, 0, Qt::AlignVCenter);
    connect(m_signOutButton, &QAbstractButton::clicked, this, &AccountSection::signOut);
    return view;
}

QString AccountSection::registrationHint()
{
    return localized(u"Нет аккаунта? Зарегистрируйтесь на сайте Quorvel — это займёт минуту.");
}

bool AccountSection::isSignedInView() const
{
    // Signed in means a token is present, whether or not an email is known.
    return m_account.token().has_value();
}

void AccountSection::showAccount()
{
    const bool signedIn = isSignedInView();
    QWidget *shown = signedIn ? m_signedIn : m_form;
    QWidget *hidden = signedIn ? m_form : m_signedIn;
    // The face that goes takes the focus with it to the one that comes, as a plain move: hiding a focused
    // widget would pass the focus on as if by Tab, and the next button would show the keyboard's ring.
    const QWidget *focus = QApplication::focusWidget();
    // Shows the new face first, then moves focus into it, then hides the old one, so hiding finds
    // no focused child to pass on.
    shown->setVisible(true);
    if (focus && hidden->isAncestorOf(focus))
        (signedIn ? static_cast<QWidget *>(m_signOutButton) : m_email)->setFocus(Qt::OtherFocusReason);
    hidden->setVisible(false);
    // With no email the row shows empty text.
    m_accountEmail->setFullText(m_account.email().value_or(QString()));
}

void AccountSection::showForm()
{
    m_loginButton->setTitle(m_busy ? localized(u"Вхожу…") : localized(u"Войти"));
    // Enabled only when not busy, the trimmed email is non-blank and the password is non-empty: an
    // email of only spaces keeps it disabled.
    m_loginButton->setEnabled(!m_busy && !trimmedEmail(m_email->text()).isEmpty() && !m_password->text().isEmpty());
    // A failure message replaces the registration hint and is shown in the error colour.
    m_message->setText(m_failure.value_or(registrationHint()));
    setColour(m_message, m_failure ? Theme::error : Theme::secondary);
    m_remedyButton->setVisible(m_remedy.has_value());
    if (m_remedy)
        m_remedyButton->setTitle(m_remedy->title());
}

void AccountSection::submit()
{
    // Blocks a second login, for example from Return, while one is running.
    if (m_busy)
        return;
    // The previous failure and its remedy stay on show while the new login runs.
    m_busy = true;
    showForm();
    // Captures the input by value and the store through a QPointer, so the coroutine never reads
    // the widgets.
    auto shared = m_shared;
    QPointer<AccountStore> account(&m_account);
    const QString email = trimmedEmail(m_email->text());
    const QString password = m_password->text();
    // Detached, so hiding the view does not cancel the login, unlike the refresh.
    spawnDetached([shared, account, email, password] { return runLogin(shared, account, email, password); });
}

void AccountSection::loginEnded(std::optional<QString> failure, std::optional<Remedy> remedy)
{
    m_failure = std::move(failure);
    // Both are replaced outright, so a login without a failure clears the previous message and
    // remedy.
    m_remedy = remedy;
    m_busy = false;
    showForm();
}

void AccountSection::signOut()
{
    QPointer<AccountStore> account(&m_account);
    // Signing out changes the token, and the tokenChanged connection then swaps the face.
    spawnDetached([account] { return logOut(account); });
}

void AccountSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Prefills the email from the account only when the field is empty, so typed input is kept.
    if (m_email->text().isEmpty())
        m_email->setText(m_account.email().value_or(QString()));
    QPointer<AccountStore> account(&m_account);
    // Assigning a new handle replaces the previous refresh, which cancels it.
    m_shared->showing = spawn([account] { return refreshAccount(account); });
}

void AccountSection::hideEvent(QHideEvent *event)
{
    m_shared->showing.cancel();
    QWidget::hideEvent(event);
}

// Free of the view: a login that ends after the block has gone still reports its success.
QCoro::Task<void> AccountSection::runLogin(std::shared_ptr<Shared> shared, QPointer<AccountStore> account,
                                           QString email, QString password)
{
    std::optional<QString> failure;
    std::optional<Remedy> remedy;
    bool cancelled = false;
    try {
        // A store already gone is reported as a network error.
        if (!account)
            throw ServerError::network();
        QCoro::Task<void> login = account->login(email, password);
        co_await login;
    } catch (const ServerError &error) {
        failure = error.errorDescription();
        // A remedy is offered only for errors that carry a server code.
        if (error.kind() == ServerError::Kind::code)
            remedy = Remedy::forCode(error.serverCode());
    } catch (const KeychainError &error) {
        failure = error.errorDescription();
    } catch (const Cancelled &) {
        // Whoever stopped the login expects it: it ends without a message, and signed in nobody.
        cancelled = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Clears the coroutine's own copy of the password.
    password.clear();
    if (!failure && !cancelled) {
        // The view may be gone; success is still reported below through onSignedIn.
        if (shared->view) {
            shared->view->m_password->clear();
            shared->view->m_failure.reset();
            shared->view->m_remedy.reset();
        }
        // Called whether or not the view still exists.
        if (shared->onSignedIn)
            shared->onSignedIn();
    }
    // A cancelled login reaches here with no failure, so the form clears its message and leaves
    // the busy state.
    if (shared->view)
        shared->view->loginEnded(failure, remedy);
}

} // namespace quorvel::ui
