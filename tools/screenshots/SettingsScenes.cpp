#include "Scene.h"
#include "Stage.h"

#include "base/DefaultsStore.h"
#include "base/async/SharedResult.h"
#include "core/account/AccountStore.h"
#include "core/api/ServerError.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "core/settings/DefaultsKey.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/TokenStorage.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/settings/ColumnRow.h"
#include "ui/settings/CustomModeRow.h"
#include "ui/settings/DictationTopic.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/MicrophoneTopic.h"
#include "ui/settings/ModeEditor.h"
#include "ui/settings/ModesTopic.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/TopicColumn.h"
#include "ui/settings/TopicScroll.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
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
    explicit World(bool signedIn, std::optional<QString> email = std::nullopt)
        : settings(defaults, false), history(std::nullopt, Clock::system()), state(defaults, [] { return true; })
    {
        // The e-mail the account last reported, as the store keeps it.
        if (email)
            defaults.setValue(rawValue(DefaultsKey::accountEmail), *email);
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

    // Five modes whose names take all the 24 characters a name may have.
    void addLongModes()
    {
        const std::pair<const char16_t *, const char16_t *> modes[] = {
            {u"Письмо руководству фирмы", u"Перепиши как деловое письмо руководству, на «вы», коротко и по делу."},
            {u"Краткий пересказ встречи", u"Перескажи главное: решения, сроки, кто за что отвечает."},
            {u"Список задач по проектам", u"Сделай из надиктованного список задач, по одной на строку."},
            {u"Перевод для иностранцев.", u"Переведи на английский, сохрани тон."},
            {u"Ответ клиенту поддержки!", u"Ответь клиенту вежливо и по существу."},
        };
        for (const auto &[name, instruction] : modes)
            addMode(QString::fromUtf16(name), QString::fromUtf16(instruction));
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
    co_await stage.capture(QStringLiteral("settings-mode-editor-new"));

    // Cyrillic typed through XTest drops letters and can leave a modifier down, after which the window
    // manager takes the pointer's clicks and no window activates; the texts go in as pasted ones do.
    editor->nameField()->insert(QStringLiteral("Письмо коллеге"));
    co_await stage.key(QStringLiteral("Return"));
    editor->instructionField()->editor()->insertPlainText(
        QStringLiteral("Перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов."));
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-mode-editor-filled"));

    // From here by the keyboard, as a user who typed would go on: Tab to the check, Space to press it.
    // (A pointer click right after text typed by XTest is not always delivered.)
    world->rewrites->gate.emplace();
    co_await stage.key(QStringLiteral("Tab"));
    co_await stage.key(QStringLiteral("space"));
    co_await stage.capture(QStringLiteral("settings-mode-editor-checking"));
    world->rewrites->gate->set();
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("settings-mode-editor-checked"));

    // The keyboard is back on the check button: Space again.
    world->rewrites->gate.reset();
    world->rewrites->failure = QStringLiteral("rate_limited");
    co_await stage.key(QStringLiteral("space"));
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("settings-mode-editor-failed"));

    co_await stage.key(QStringLiteral("Tab"));
    co_await stage.key(QStringLiteral("space"));
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("settings-mode-editor-confirming-delete"));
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
        co_await stage.capture(QStringLiteral("settings-modes-%1").arg(count));
        if (count == 3) {
            co_await stage.hover(page->rows()[1]);
            co_await stage.capture(QStringLiteral("settings-modes-hover"));
            // A real drag: the first row held and carried over the third, the order changing under it.
            co_await stage.hover(page->rows()[0]);
            co_await stage.press();
            co_await stage.hover(page->rows()[0], QPoint(40, 30));
            co_await stage.hover(page->rows()[1]);
            co_await stage.hover(page->rows()[2]);
            co_await stage.settle(300ms);
            co_await stage.capture(QStringLiteral("settings-modes-dragging"));
            co_await stage.release();
            co_await stage.parkPointer();
            co_await stage.capture(QStringLiteral("settings-modes-dropped"));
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
        co_await stage.capture(QStringLiteral("settings-view-") + rawValue(topic));
    }
    co_await stage.key(QStringLiteral("Up"));
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("settings-view-arrow-up"));

    world->state.setSettingsTopic(SettingsTopic::modes);
    co_await stage.settle(300ms);
    auto *modes = qobject_cast<ModesTopic *>(view->page());
    if (modes) {
        co_await stage.click(modes->rows()[0]);
        co_await stage.parkPointer();
        co_await stage.settle(300ms);
        co_await stage.capture(QStringLiteral("settings-view-breadcrumb"));
    }
    co_await stage.hover(view->column()->quitRow());
    co_await stage.settle(900ms);
    co_await stage.capture(QStringLiteral("settings-view-quit-hover"));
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
    co_await stage.capture(QStringLiteral("settings-view-signed-out"));
    signedOut->state.setShowingSettings(false);
    dispose(outWindow);
}

// The settings view in a floating panel of that size on a topic, as the panel shows it.
QCoro::Task<SettingsView *> showSettings(Stage &stage, World &world, QSize size, SettingsTopic topic)
{
    auto *panel = new FloatingPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = new SettingsView(*world.controller, world.state);
    column->addWidget(view);
    panel->resize(size);
    panel->move(40, 40);
    co_await stage.showWindow(panel, false);
    panel->takeKeyboard();
    world.state.requestKeyboard = [panel] { panel->takeKeyboard(); };
    world.state.setSettingsTopic(topic);
    world.state.setShowingSettings(true);
    co_await stage.settle(300ms);
    co_await stage.expectSize(panel, size);
    co_await stage.parkPointer();
    co_return view;
}

// Brings a control of a scrolled page into view with the wheel, as a user would.
QCoro::Task<void> scrollTo(Stage &stage, QWidget *control)
{
    QScrollArea *scroll = nullptr;
    for (QWidget *parent = control->parentWidget(); parent && !scroll; parent = parent->parentWidget())
        scroll = qobject_cast<QScrollArea *>(parent);
    if (!scroll)
        co_return;
    // Only the height counts: a control cut at the page's right edge is as far in view as it gets.
    const auto top = [&] { return control->mapTo(scroll->viewport(), QPoint(0, 0)).y(); };
    const auto shown = [&] { return top() >= 0 && top() + control->height() <= scroll->viewport()->height(); };
    for (int i = 0; i < 12 && !shown(); ++i)
        co_await stage.wheel(scroll->viewport(), top() > 0 ? 1 : -1);
}

// The settings at their minimum (569 x 260) and default (640 x 480) sizes with the longest content a user
// can give them: five modes with names of the full 24 characters, an e-mail of 41 characters, the
// microphone on the computer's default, the mode editor asking about deleting a mode of such a name.
QCoro::Task<void> settingsSizes(Stage &stage)
{
    for (const QSize size : {QSize(569, 260), QSize(640, 480)}) {
        const QString sized = QStringLiteral("settings-%1x%2").arg(size.width()).arg(size.height());
        auto world = std::make_unique<World>(true, QStringLiteral("konstantin.konstantinopolsky@quorvel.test"));
        world->addLongModes();
        SettingsView *view = co_await showSettings(stage, *world, size, SettingsTopic::account);
        for (const SettingsTopic topic : allSettingsTopics) {
            world->state.setSettingsTopic(topic);
            co_await stage.settle(400ms);
            co_await stage.capture(sized + QStringLiteral("-") + rawValue(topic));
        }

        // The keys of the dictation page: the refusal of a key without a modifier.
        world->state.setSettingsTopic(SettingsTopic::dictation);
        co_await stage.settle(400ms);
        if (auto *dictation = qobject_cast<DictationTopic *>(view->page())) {
            co_await scrollTo(stage, dictation->quickField());
            co_await stage.click(dictation->quickField());
            co_await stage.key(QStringLiteral("r"));
            co_await stage.parkPointer();
            co_await stage.capture(sized + QStringLiteral("-dictation-needs-modifier"));
            co_await stage.key(QStringLiteral("Escape"));
            co_await stage.settle(1800ms);
        }

        if (size == QSize(640, 480)) {
            world->state.setSettingsTopic(SettingsTopic::microphone);
            co_await stage.settle(400ms);
            if (auto *microphone = qobject_cast<MicrophoneTopic *>(view->page())) {
                co_await stage.click(microphone->menuButton());
                co_await stage.parkPointer();
                co_await stage.capture(sized + QStringLiteral("-microphone-menu"));
                co_await stage.key(QStringLiteral("Escape"));
            }
        }

        // The editor of the first mode: the instruction field focused, then the question before deleting.
        world->state.setSettingsTopic(SettingsTopic::modes);
        world->state.setEditingModeID(world->settings.customModes().first().id);
        co_await stage.settle(400ms);
        if (auto *editor = qobject_cast<ModeEditor *>(view->page())) {
            co_await scrollTo(stage, editor->instructionField());
            co_await stage.click(editor->instructionField());
            co_await stage.parkPointer();
            co_await stage.capture(sized + QStringLiteral("-mode-editor-instruction-focused"));
            co_await scrollTo(stage, editor->deleteButton());
            co_await stage.click(editor->deleteButton());
            co_await stage.parkPointer();
            co_await stage.settle(300ms);
            co_await stage.capture(sized + QStringLiteral("-mode-editor-confirm-delete"));
        } else {
            stage.fail(QStringLiteral("%1: the mode editor did not open").arg(sized));
        }
        world->state.setEditingModeID(std::nullopt);

        // A long page scrolled to its end, then the panel enlarged.
        if (size == QSize(569, 260)) {
            world->state.setSettingsTopic(SettingsTopic::dictation);
            co_await stage.settle(400ms);
            co_await stage.wheel(view->page(), 20);
            co_await stage.parkPointer();
            co_await stage.capture(sized + QStringLiteral("-dictation-scrolled-end"));
            co_await stage.resizeWindow(view->window(), QSize(640, 480));
            co_await stage.parkPointer();
            co_await stage.capture(sized + QStringLiteral("-dictation-scrolled-enlarged"));
        }
        world->state.setShowingSettings(false);
        dispose(view->window());
    }
}

} // namespace

QList<Scene> settingsScenes()
{
    return {
        {QStringLiteral("settings-mode-editor"), true, &modeEditor},
        {QStringLiteral("settings-modes"), false, &modesTopic},
        {QStringLiteral("settings-view"), true, &settingsView},
        {QStringLiteral("settings-sizes"), false, &settingsSizes},
    };
}

} // namespace quorvel::screenshots
