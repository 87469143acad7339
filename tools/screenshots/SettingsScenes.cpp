#include "Scene.h"
#include "Stage.h"

#include "base/DefaultsStore.h"
#include "base/async/SharedResult.h"
#include "core/account/AccountStore.h"
#include "core/api/ServerError.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/TokenStorage.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/settings/ColumnRow.h"
#include "ui/settings/CustomModeRow.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeEditor.h"
#include "ui/settings/ModesTopic.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/TopicColumn.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::ui;

class MemoryToken final : public TokenStorage {
public:
    explicit MemoryToken(std::optional<QString> token) : m_token(std::move(token)) {}
    QCoro::Task<std::optional<QString>> read() override
    {
        std::optional<QString> token = m_token;
        co_return token;
    }
    QCoro::Task<void> write(QString token) override
    {
        m_token = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        co_return;
    }

private:
    std::optional<QString> m_token;
};

// The backend's rewrite as the mode editor's check reaches it: held while `gate` is set, then the
// rewrite or the error.
struct Rewrites {
    std::optional<SharedResult<>> gate;
    std::optional<QString> failure;

    static QCoro::Task<QString> answer(std::shared_ptr<Rewrites> self, QString text)
    {
        if (self->gate) {
            QCoro::Task<void> waiting = self->gate->wait(std::stop_token());
            co_await waiting;
        }
        if (self->failure)
            throw ServerError::code(*self->failure);
        QString rewrite = QStringLiteral("Коллеги, встреча завтра переносится на 15:00: Олег не успевает. Пожалуйста, "
                                         "учтите это заранее. Пиццу и проектор в переговорке я беру на себя.");
        Q_UNUSED(text);
        co_return rewrite;
    }
};

// What the settings read: settings and history in memory, an account (its status refresh goes to a
// closed local port and changes nothing), a controller whose only dependency is the rewrite.
struct World {
    explicit World(bool signedIn)
        : settings(defaults, false), history(std::nullopt, Clock::system()), state(defaults, [] { return true; })
    {
        static const bool layout = [] {
            // Key names as the user's keyboard types them.
            if (auto connection = x11::XcbConnection::open(); connection && connection->isValid())
                installKeyboardLayout(std::make_shared<x11::X11KeyboardLayout>(connection));
            return true;
        }();
        Q_UNUSED(layout);
        account = std::make_unique<AccountStore>(
            QuorvelAPI(&network, {QUrl(QStringLiteral("http://127.0.0.1:1/"))}), defaults,
            std::make_shared<MemoryToken>(signedIn ? std::optional<QString>(QStringLiteral("token")) : std::nullopt));
        account->load();
        DictationDependencies deps;
        deps.process = [rewrites = rewrites](QString text, ProcessingRequest, std::stop_token) {
            return Rewrites::answer(rewrites, std::move(text));
        };
        controller = std::make_unique<DictationController>(
            history, settings, account.get(), deps,
            std::make_unique<CursorBadge>([](BadgeState &) -> std::unique_ptr<BadgeSurface> { return nullptr; }),
            nullptr);
        history.add(QStringLiteral("Ну короче я хотел сказать что завтра встреча переносится на три часа, потому что "
                                   "Олег не успевает, и надо бы всем написать об этом заранее, чтобы никто не пришёл "
                                   "зря. А ещё надо заказать пиццу и проверить проектор в переговорке."),
                    12, false);
    }

    CustomMode addMode(const QString &name, const QString &instruction)
    {
        CustomMode mode = *settings.addCustomMode();
        mode.name = name;
        mode.instruction = instruction;
        settings.updateCustomMode(mode);
        return mode;
    }

    void addModes(int count)
    {
        const std::pair<const char16_t *, const char16_t *> modes[] = {
            {u"Письмо коллеге", u"Перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов."},
            {u"", u""},
            {u"Перевод", u"Переведи на английский, сохрани тон."},
            {u"Список дел", u"Сделай из надиктованного список задач, по одной на строку."},
            {u"Твит", u"Сократи до одного твита."},
        };
        for (int i = 0; i < count; ++i)
            addMode(QString::fromUtf16(modes[i].first), QString::fromUtf16(modes[i].second));
    }

    MemoryDefaultsStore defaults;
    AppSettings settings;
    HistoryStore history;
    PanelState state;
    QNetworkAccessManager network;
    std::unique_ptr<AccountStore> account;
    std::shared_ptr<Rewrites> rewrites = std::make_shared<Rewrites>();
    std::unique_ptr<DictationController> controller;
};

// Ends a window before the world its views read goes; hidden first, since deleting the last visible
// window would quit the application.
void dispose(QPointer<QWidget> window)
{
    if (!window)
        return;
    window->hide();
    delete window.data();
}

// A page of the settings at the width of the panel's right column.
QWidget *pageFrame(QWidget *page, QSize size)
{
    auto *frame = new QWidget;
    frame->setFixedSize(size);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    return frame;
}

QCoro::Task<void> modeEditor(Stage &stage)
{
    auto world = std::make_unique<World>(true);
    const CustomMode mode = *world->settings.addCustomMode();
    auto *editor = new ModeEditor(*world->controller, world->state, mode.id);
    QPointer<QWidget> window = co_await stage.show(pageFrame(editor, QSize(452, 600)), 0);
    co_await stage.settle(200ms);
    stage.capture(QStringLiteral("settings-mode-editor-new"));

    // Cyrillic typed through XTest drops letters and can leave a modifier down, after which the window
    // manager takes the pointer's clicks and no window activates; the texts go in as pasted ones do.
    editor->nameField()->insert(QStringLiteral("Письмо коллеге"));
    co_await stage.key(QStringLiteral("Return"));
    editor->instructionField()->editor()->insertPlainText(
        QStringLiteral("Перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов."));
    co_await stage.parkPointer();
    stage.capture(QStringLiteral("settings-mode-editor-filled"));

    // From here by the keyboard, as a user who typed would go on: Tab to the check, Space to press it.
    // (A pointer click right after text typed by XTest is not always delivered.)
    world->rewrites->gate.emplace();
    co_await stage.key(QStringLiteral("Tab"));
    co_await stage.key(QStringLiteral("space"));
    stage.capture(QStringLiteral("settings-mode-editor-checking"));
    world->rewrites->gate->set();
    co_await stage.settle(300ms);
    stage.capture(QStringLiteral("settings-mode-editor-checked"));

    // The keyboard is back on the check button: Space again.
    world->rewrites->gate.reset();
    world->rewrites->failure = QStringLiteral("rate_limited");
    co_await stage.key(QStringLiteral("space"));
    co_await stage.settle(300ms);
    stage.capture(QStringLiteral("settings-mode-editor-failed"));

    co_await stage.key(QStringLiteral("Tab"));
    co_await stage.key(QStringLiteral("space"));
    co_await stage.settle(300ms);
    stage.capture(QStringLiteral("settings-mode-editor-confirming-delete"));
    dispose(window);
}

QCoro::Task<void> modesTopic(Stage &stage)
{
    for (const int count : {0, 1, 3, 5}) {
        auto world = std::make_unique<World>(true);
        world->addModes(count);
        auto *page = new ModesTopic(*world->controller, world->state);
        QPointer<QWidget> window = co_await stage.show(pageFrame(page, QSize(452, 560)), 0);
        co_await stage.parkPointer();
        stage.capture(QStringLiteral("settings-modes-%1").arg(count));
        if (count == 3) {
            co_await stage.hover(page->rows()[1]);
            stage.capture(QStringLiteral("settings-modes-hover"));
            // A real drag: the first row held and carried over the third, the order changing under it.
            co_await stage.hover(page->rows()[0]);
            co_await stage.press();
            co_await stage.hover(page->rows()[0], QPoint(40, 30));
            co_await stage.hover(page->rows()[1]);
            co_await stage.hover(page->rows()[2]);
            co_await stage.settle(300ms);
            stage.capture(QStringLiteral("settings-modes-dragging"));
            co_await stage.release();
            co_await stage.parkPointer();
            stage.capture(QStringLiteral("settings-modes-dropped"));
        }
        dispose(window);
    }
}

QCoro::Task<void> settingsView(Stage &stage)
{
    auto world = std::make_unique<World>(true);
    world->addModes(3);
    auto *panel = new FloatingPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = new SettingsView(*world->controller, world->state);
    column->addWidget(view);
    panel->resize(640, 520);
    panel->move(40, 40);
    QPointer<QWidget> window = panel;
    co_await stage.showWindow(panel, false);
    panel->takeKeyboard();
    world->state.requestKeyboard = [panel] { panel->takeKeyboard(); };
    world->state.setSettingsTopic(SettingsTopic::dictation);
    world->state.setShowingSettings(true);
    co_await stage.settle(300ms);
    for (const SettingsTopic topic : allSettingsTopics) {
        co_await stage.click(view->column()->rows()[qsizetype(topic)]);
        co_await stage.parkPointer();
        co_await stage.settle(300ms);
        stage.capture(QStringLiteral("settings-view-") + rawValue(topic));
    }
    co_await stage.key(QStringLiteral("Up"));
    co_await stage.settle(300ms);
    stage.capture(QStringLiteral("settings-view-arrow-up"));

    world->state.setSettingsTopic(SettingsTopic::modes);
    co_await stage.settle(300ms);
    auto *modes = qobject_cast<ModesTopic *>(view->page());
    if (modes) {
        co_await stage.click(modes->rows()[0]);
        co_await stage.parkPointer();
        co_await stage.settle(300ms);
        stage.capture(QStringLiteral("settings-view-breadcrumb"));
    }
    co_await stage.hover(view->column()->quitRow());
    co_await stage.settle(900ms);
    stage.capture(QStringLiteral("settings-view-quit-hover"));
    co_await stage.parkPointer();
    world->state.setShowingSettings(false);
    dispose(window);

    // Signed out, the settings open on the account whatever topic was stored.
    auto signedOut = std::make_unique<World>(false);
    auto *outPanel = new FloatingPanel;
    auto *outColumn = new QVBoxLayout(outPanel);
    outColumn->setContentsMargins(0, 0, 0, 0);
    outColumn->addWidget(new SettingsView(*signedOut->controller, signedOut->state));
    outPanel->resize(640, 520);
    outPanel->move(40, 40);
    QPointer<QWidget> outWindow = outPanel;
    co_await stage.showWindow(outPanel, false);
    outPanel->takeKeyboard();
    signedOut->state.setSettingsTopic(SettingsTopic::modes);
    signedOut->state.setShowingSettings(true);
    co_await stage.settle(300ms);
    stage.capture(QStringLiteral("settings-view-signed-out"));
    signedOut->state.setShowingSettings(false);
    dispose(outWindow);
}

} // namespace

QList<Scene> settingsScenes()
{
    return {
        {QStringLiteral("settings-mode-editor"), true, &modeEditor},
        {QStringLiteral("settings-modes"), false, &modesTopic},
        {QStringLiteral("settings-view"), true, &settingsView},
    };
}

} // namespace quorvel::screenshots
