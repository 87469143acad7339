#pragma once

#include "core/history/Transcript.h"
#include "ui/controls/PlainButton.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

// One version on the rail: a 9-px accent dot when selected, else a 5-px dot (brighter under the
// pointer); a running rewrite's dot also has a half-accent ring and takes no clicks. Its help is its
// tooltip and its accessible name.
class RailDot : public PlainButton {
    Q_OBJECT
public:
    RailDot(bool selected, bool pending, const QString &help, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    bool isPending() const { return m_pending; }
    QString help() const { return toolTip(); }
    // The dot's fill in its current state.
    QColor dotColor() const;

    QSize sizeHint() const override { return QSize(22, 18); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    bool m_pending;
};

// The column of version dots left of the version pane: a running rewrite's dot on top, then the
// record's versions from the newest to the oldest, joined by short segments, over a fading line.
// A click on a version's dot selects it through the controller (which may hold the choice back
// behind an unsaved edit).
class VersionRail : public QWidget {
    Q_OBJECT
public:
    explicit VersionRail(DictationController &dictation, QWidget *parent = nullptr);

    // Shows the record's versions, with a pending dot while `jobRunning`; rebuilt only on a change.
    void show(const Transcript &record, bool jobRunning);

    // From the top: the pending dot when there is one, then the versions from the newest.
    QList<RailDot *> dots() const { return m_dots; }

    static constexpr int railWidth = 22;
    static constexpr int topSpace = 9;
    static constexpr int cellHeight = 12;
    static constexpr int segmentHeight = 4;
    static constexpr int lineHeight = 40;
    // A dot takes clicks 3 px above and below its cell.
    static constexpr int hitMargin = 3;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(railWidth, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Shown {
        QList<Version> versions;
        std::optional<QUuid> selected;
        bool jobRunning = false;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    void placeDots();

    DictationController &m_dictation;
    std::optional<Shown> m_shown;
    QList<RailDot *> m_dots;
};

} // namespace quorvel::ui
