#include "Scene.h"
#include "Stage.h"

#include "engine/badge/BadgeState.h"
#include "ui/badge/BadgeWindow.h"

#include <QWidget>

#include <memory>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;

// The cursor badge as it shows without a compositor (the screenshots' X server has none): its shape
// cut to the disc and the pill.
QCoro::Task<void> badge(Stage &stage)
{
    auto state = std::make_unique<BadgeState>();
    struct Case {
        BadgeState::Kind kind;
        const char *name;
    };
    const Case cases[] = {{BadgeState::Kind::recording, "recording"},
                          {BadgeState::Kind::processing, "processing"},
                          {BadgeState::Kind::done, "done"},
                          {BadgeState::Kind::error, "error"}};
    // A light desktop behind the badge, where a ragged edge would show most.
    for (const Case &c : cases) {
        auto *desktop = new QWidget(nullptr, Qt::FramelessWindowHint);
        desktop->setAutoFillBackground(true);
        QPalette light = desktop->palette();
        light.setColor(QPalette::Window, QColor(0x9a, 0xa0, 0xa6));
        desktop->setPalette(light);
        desktop->setGeometry(40, 40, 260, 80);
        co_await stage.showWindow(desktop, false);
        state->setKind(c.kind);
        state->setLabel(QStringLiteral("Чистка"));
        auto *window = new BadgeWindow(*state, false);
        window->freezeAnimationAt(400);
        window->QWidget::move(60, 60);
        co_await stage.showWindow(window, false);
        co_await stage.settle(300ms);
        co_await stage.capture(QStringLiteral("badge-%1").arg(QString::fromLatin1(c.name)));
        stage.clear();
    }
}

} // namespace

QList<Scene> badgeScenes()
{
    return {{QStringLiteral("badge"), true, &badge}};
}

} // namespace quorvel::screenshots
