#pragma once

#include "engine/session/ControllerFixture.h"

#include "base/DefaultsStore.h"
#include "ui/controls/PanelState.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorvel::ui::test {

// A dictation controller over the recording fake (see ControllerFixture), with the panel state the
// views share and helpers that put records with a given date and versions into the history.
class PanelFixture : public quorvel::test::ControllerFixture {
public:
    explicit PanelFixture(PanelStateTiming timing = {})
        : state(
              panelDefaults, [] { return true; }, timing)
    {
    }

    // A record saved at `at` (UTC unless the date says otherwise).
    Transcript addRecord(const QString &text,
                         const QDateTime &at = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC),
                         std::optional<double> duration = std::nullopt, bool cancelled = false)
    {
        clock.set(at);
        return history.add(text, duration, cancelled);
    }

    // Appends a version (selected, as the history does) and returns the record as it is now.
    Transcript addVersion(const QUuid &recordID, const QString &text,
                          const std::optional<QString> &modeID = QStringLiteral("cleanup"))
    {
        return *history.addVersion(Version{QUuid::createUuid(), clock.timestamp(), modeID, std::nullopt, text},
                                   recordID);
    }

    // Records the panel state's height requests.
    void watchHeight()
    {
        state.onNeedsHeight = [this](double height) { heights << height; };
    }

    MemoryDefaultsStore panelDefaults;
    PanelState state;
    QList<double> heights;
};

} // namespace quorvel::ui::test
