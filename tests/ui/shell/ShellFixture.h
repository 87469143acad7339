#pragma once

#include "ControllerFixture.h"
#include "Printing.h"

#include "base/DefaultsStore.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Motion.h"
#include "ui/shell/PanelController.h"
#include "ui/shell/PanelScreens.h"

#include "support/EventLoop.h"

#include <QAnimationDriver>

#include <chrono>
#include <memory>

namespace quorvel::ui::test {

// Screens the test arranges; the first is the primary one.
class FakeScreens final : public PanelScreens {
public:
    struct Screen {
        QRect geometry;
        QRect available;
    };
    explicit FakeScreens(QList<Screen> screens, QPoint cursor = {}) : screens(std::move(screens)), cursor(cursor) {}

    QList<QRect> availableGeometries() const override
    {
        QList<QRect> result;
        for (const Screen &s : screens)
            result << s.available;
        return result;
    }
    QList<QRect> geometries() const override
    {
        QList<QRect> result;
        for (const Screen &s : screens)
            result << s.geometry;
        return result;
    }
    QPoint cursorPosition() const override { return cursor; }

    QList<Screen> screens;
    QPoint cursor;
};

// A 1920 × 1080 screen with a 32-pixel bar at the top, and a 1280 × 1024 one to its right.
inline QList<FakeScreens::Screen> twoScreens()
{
    return {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
            {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)}};
}

// Frame animations jump while a test runs, so each frame change is seen at once.
class InstantMotion {
public:
    InstantMotion() : m_saved(motion())
    {
        MotionDurations instant = m_saved;
        instant.frame = std::chrono::milliseconds(0);
        setMotionDurations(instant);
    }
    ~InstantMotion() { setMotionDurations(m_saved); }

private:
    MotionDurations m_saved;
};

// Animation time that moves only when the test says so: frame changes take their real 0.2 s, and a
// test can start a second change at a known point of the first. Make it before the fixture, so it
// outlives the animations.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return m_now; }

    // Lets `span` pass: queued animation starts run first, then every running animation moves on.
    void pass(std::chrono::milliseconds span)
    {
        quorvel::test::drainEvents();
        m_now += span.count();
        advance();
        quorvel::test::drainEvents();
    }

    // Frames last their real length from here on (the fixture makes them instant).
    static void useRealFrameDuration()
    {
        MotionDurations real = motion();
        real.frame = MotionDurations{}.frame;
        setMotionDurations(real);
    }

private:
    qint64 m_now = 0;
};

// The dictation controller of the session tests, a panel state over its own defaults, and the panel
// controller over both, with the screens the test gives.
class ShellFixture {
public:
    explicit ShellFixture(QList<FakeScreens::Screen> screens = twoScreens(), QPoint cursor = {500, 500},
                          bool persistsFrame = true)
    {
        auto fake = std::make_unique<FakeScreens>(std::move(screens), cursor);
        this->screens = fake.get();
        panel = std::make_unique<PanelController>(session.controller, state, defaults, persistsFrame, std::move(fake));
    }

    QRect frame() const { return panel->panel()->geometry(); }

    InstantMotion instant;
    quorvel::test::ControllerFixture session;
    MemoryDefaultsStore defaults;
    bool trusted = true;
    PanelState state{defaults, [this] { return trusted; }};
    FakeScreens *screens = nullptr;
    std::unique_ptr<PanelController> panel;
};

} // namespace quorvel::ui::test
