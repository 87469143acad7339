#pragma once

#include "core/api/Remedy.h"

#include "ui/settings/ClampedText.h"
#include <QPointer>

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace quorvel {
class AccountStore;
}

namespace quorvel::ui {

class LinkOpener;
class PillButton;
class PlaceholderField;

// The account block of the settings. Signed out (the store holds no token): the e-mail and password
// fields, the login button with the registration and password-reset links, the message line (a hint,
// or the last failed login in the error colour) and the failure's remedy button. Signed in: the
// account's e-mail and the sign-out button. Each time it is shown it fills an empty e-mail field with
// the remembered address and refreshes the account.
//
// The password leaves its field only in the login request; it is never logged.
class AccountSection : public QWidget {
    Q_OBJECT
public:
    // `onSignedIn` runs once after each successful login, `perform` when the user presses the remedy
    // button of a failed login. `account` and `links` outlive the block.
    AccountSection(AccountStore &account, std::function<void()> onSignedIn, std::function<void(Remedy)> perform,
                   LinkOpener &links, QWidget *parent = nullptr);
    ~AccountSection() override;

    // Runs one login with the trimmed e-mail and the password, unless one is running. The login button
    // and Return in the password field call it.
    void submit();
    // Signs out; the form comes back when the store clears its token.
    void signOut();

    bool isBusy() const { return m_busy; }
    std::optional<QString> failure() const { return m_failure; }
    std::optional<Remedy> remedy() const { return m_remedy; }
    bool isSignedInView() const;

    // The parts, for tests and the screenshots.
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    PillButton *loginButton() const { return m_loginButton; }
    QLabel *messageLine() const { return m_message; }
    PillButton *remedyButton() const { return m_remedyButton; }
    ClampedText *emailLabel() const { return m_accountEmail; }
    PillButton *signOutButton() const { return m_signOutButton; }

    // The hint under a login form without a failure.
    static QString registrationHint();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Shared;

    QWidget *makeForm(LinkOpener &links);
    QWidget *makeSignedIn();
    void showAccount();
    void showForm();
    void loginEnded(std::optional<QString> failure, std::optional<Remedy> remedy);
    static QCoro::Task<void> runLogin(std::shared_ptr<Shared> shared, QPointer<AccountStore> account, QString email,
                                      QString password);

    AccountStore &m_account;
    std::function<void()> m_onSignedIn;
    std::function<void(Remedy)> m_perform;
    // Lives as long as any of the block's tasks, so a task that ends after the block knows it is gone.
    std::shared_ptr<Shared> m_shared;

    bool m_busy = false;
    std::optional<QString> m_failure;
    std::optional<Remedy> m_remedy;

    QWidget *m_form = nullptr;
    QWidget *m_signedIn = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    PillButton *m_loginButton = nullptr;
    QLabel *m_message = nullptr;
    PillButton *m_remedyButton = nullptr;
    ClampedText *m_accountEmail = nullptr;
    PillButton *m_signOutButton = nullptr;
};

} // namespace quorvel::ui
