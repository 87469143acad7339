#pragma once

#include "ControllerFixture.h"

#include "core/history/HistoryStore.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Motion.h"
#include "ui/transcript/TranscriptArea.h"

#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace quorvel::ui {

using namespace std::chrono_literals;

// The transcript area in a window over a controller whose dependencies are recording fakes (an
// in-memory history and settings), as the panel shows it. The area follows the models one event-loop
// turn later: `settle()` lets it catch up.
struct AreaFixture : test::ControllerFixture {
    MemoryDefaultsStore panelDefaults;
    PanelState state{panelDefaults, [] { return true; }};
    QWidget window;
    TranscriptArea *area;
    QList<Remedy> remedies;
    // The heights the area asked the panel for.
    QList<double> heightRequests;

    AreaFixture()
    {
        // Bars appear at once, so that a test sees the state it made.
        setMotionDurations(MotionDurations{0ms, 0ms, 0ms, 1200ms, 900ms});
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        area = new TranscriptArea(controller, state, &window);
        state.performRemedy = [this](Remedy remedy) { remedies << remedy; };
        // As the panel answers: it grows downwards to a height asked for, and never shrinks for one.
        state.onNeedsHeight = [this](double height) {
            heightRequests << height;
            if (window.height() < height)
                window.resize(window.width(), int(std::lround(height)));
        };
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(area);
        window.resize(480, 420);
        window.show();
        settle();
    }

    ~AreaFixture() { setMotionDurations(MotionDurations{}); }

    void settle() { test::drainEvents(); }

    // A record in the history, opened in the panel.
    Transcript openRecord(const QString &text, std::optional<double> duration = std::nullopt,
                          const QStringList &versions = {})
    {
        Transcript record = history.add(text, duration, false);
        for (const QString &version : versions) {
            const Version made{QUuid::createUuid(), Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()),
                               QStringLiteral("cleanup"), std::nullopt, version};
            history.addVersion(made, record.id);
            history.selectVersion(made.id, record.id);
        }
        record = *std::find_if(history.items().begin(), history.items().end(),
                               [&](const Transcript &item) { return item.id == record.id; });
        controller.open(record);
        settle();
        return record;
    }

    // A rewrite of the shown record that waits until `finishRewrite`.
    void startRewrite(const ModeChoice &choice = ModeChoice::builtIn(ProcessingMode::prompt))
    {
        fake.processGate.emplace();
        controller.processCurrent(choice);
        settle();
    }
    void finishRewrite()
    {
        fake.processGate->set();
        test::drainEvents();
        settle();
    }

    bool shows(const QWidget *part) const { return part && part->isVisibleTo(area); }
};

} // namespace quorvel::ui
