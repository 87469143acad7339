#pragma once

#include "ui/settings/TopicScroll.h"

#include <functional>
#include <memory>

namespace quorvel {
class AccountStore;
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class AccountSection;
class LinkOpener;
class PanelState;
class PillButton;
class SettingsNote;

// The account page of the settings: the account block (login form or signed-in account) and the
// support chat button, which asks the account store for the user's support link and opens it.
class AccountTopic : public TopicScroll {
    Q_OBJECT
public:
    // A successful login clears the controller's signed-out error; a remedy goes to the panel state.
    AccountTopic(AccountStore &account, DictationController &dictation, PanelState &state, QWidget *parent = nullptr);
    // `onSignedIn` runs after each successful login; links open through `links`.
    AccountTopic(AccountStore &account, std::function<void()> onSignedIn, PanelState &state, LinkOpener &links,
                 QWidget *parent = nullptr);
    ~AccountTopic() override;

    AccountSection *accountSection() const { return m_section; }
    SettingsNote *supportNote() const { return m_supportNote; }
    PillButton *supportButton() const { return m_supportButton; }
    bool isOpeningSupport() const { return m_openingSupport; }

    // Asks for the support link and opens it; the button stays disabled meanwhile.
    void openSupport();

private:
    struct Shared;

    void showSupportNote();
    void supportOpened();

    AccountStore &m_account;
    std::shared_ptr<Shared> m_shared;
    AccountSection *m_section = nullptr;
    SettingsNote *m_supportNote = nullptr;
    PillButton *m_supportButton = nullptr;
    bool m_openingSupport = false;
};

} // namespace quorvel::ui
