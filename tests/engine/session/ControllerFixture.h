#pragma once

#include "RecordingDependencies.h"

#include "base/DefaultsStore.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/FrontmostApplication.h"
#include "support/EventLoop.h"
#include "support/FakeBadgeSurface.h"
#include "support/ManualTimerSource.h"

#include <QStringList>

#include <memory>

namespace quorvel::test {

class FakeFrontmost : public FrontmostApplication {
public:
    std::optional<RunningApplication> current() const override { return app; }
    std::optional<RunningApplication> app = RunningApplication{100, QStringLiteral("gedit"), QStringLiteral("Gedit")};
};

// A controller over the recording fake, an in-memory history and settings, a badge on a fake surface
// with a manual timer, and a fake front application. `notes` records the application's callbacks.
class ControllerFixture {
public:
    ControllerFixture()
        : settings(defaults, false), history(std::nullopt, clock), frontmost(std::make_shared<FakeFrontmost>()),
          controller(history, settings, nullptr, fake.record(), makeBadge(), frontmost, clock)
    {
        controller.ownProcessID = 1;
        controller.onStateChange = [this] { notes << QStringLiteral("stateChange"); };
        controller.onQuickStart = [this] { notes << QStringLiteral("quickStart"); };
        controller.showPanel = [this] { notes << QStringLiteral("showPanel"); };
        controller.openSettings = [this] { notes << QStringLiteral("openSettings"); };
    }

    // A dictation still running ends here, while the fake it calls still exists.
    ~ControllerFixture()
    {
        controller.cancel();
        drainEvents();
    }

    std::unique_ptr<CursorBadge> makeBadge()
    {
        BadgeTiming timing;
        timing.timers = timers;
        return std::make_unique<CursorBadge>(
            [this](BadgeState &) {
                auto made = std::make_unique<FakeBadgeSurface>();
                surface = made.get();
                return made;
            },
            timing);
    }

    // Starts a dictation and lets it reach the recording phase.
    void startRecording(DictationKind kind)
    {
        controller.start(kind);
        drainEvents();
    }
    void say(const QString &final, const QString &live = QString())
    {
        fake.results->push({final, live});
        drainEvents();
    }
    void stop()
    {
        controller.stopSession();
        drainEvents();
    }
    void endStream()
    {
        fake.results->finish();
        drainEvents();
    }
    // A whole dictation that ends normally.
    void dictate(DictationKind kind, const QString &text)
    {
        startRecording(kind);
        if (!text.isEmpty())
            say(text);
        stop();
        endStream();
    }

    // What the badge did last: "—" never shown, "hidden", or its kind and whether it stays ("shown") or
    // goes by itself ("flashed"). Looking runs the badge's timers on.
    QString badgeSeen()
    {
        if (!surface || surface->shows == 0)
            return QStringLiteral("—");
        if (!surface->isVisible())
            return QStringLiteral("hidden");
        static const char *names[] = {"recording", "processing", "done", "copied", "error"};
        const QString kind = QString::fromLatin1(names[int(controller.badge().state().kind())]);
        timers->advance(std::chrono::seconds(3));
        return kind + (surface->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" flashed"));
    }

    QStringList sounds() const
    {
        QStringList found;
        for (const QString &call : fake.calls)
            if (call.startsWith(QStringLiteral("sound ")))
                found << call.mid(6);
        return found;
    }

    CustomMode addCustomMode(const QString &name, const QString &instruction)
    {
        CustomMode mode = *settings.addCustomMode();
        mode.name = name;
        mode.instruction = instruction;
        settings.updateCustomMode(mode);
        return mode;
    }

    RecordingDependencies fake;
    ManualClock clock;
    MemoryDefaultsStore defaults;
    AppSettings settings;
    HistoryStore history;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    FakeBadgeSurface *surface = nullptr;
    std::shared_ptr<FakeFrontmost> frontmost;
    DictationController controller;
    QStringList notes;
};

} // namespace quorvel::test
