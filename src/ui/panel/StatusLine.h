#pragma once

#include "base/Clock.h"
#include "core/theme/Theme.h"
#include "engine/session/DictationTypes.h"
#include "ui/kit/Fonts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

// The dictation's state in the header: an indicator (spinner, recording dot, error symbol) and a short
// text per phase, and the recording time while recording. Compact (a narrow header) leaves the text out.
// A change of phase fades the new content in. Given less width than it asks for, the text is cut at the
// end with "…"; the indicator and the time always show whole.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    enum class Indicator { none, spinner, dot, errorSymbol };
    struct Content {
        Indicator indicator = Indicator::none;
        std::optional<QString> text;
        FontWeight weight = FontWeight::semibold;
        ThemeColor color = Theme::secondary;
        bool timecode = false;
    };

    // What a phase shows.
    static Content contentFor(const DictationPhase &phase, bool compact);

    StatusLine(DictationController &dictation, bool compact, const Clock &clock = Clock::system(),
               QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    const Content &content() const { return m_content; }
    // The parts on show now, for their owner's tests.
    QWidget *indicatorWidget() const { return m_indicator; }
    QWidget *timecodeWidget() const { return m_timecode; }
    // The text as it is drawn at the line's width (whole, or cut with "…"); empty without a text.
    QString shownText() const;
    // The width the line needs to show its text's first word (the rest cut with "…"), the indicator and
    // the time: below it, its owner gives the room to the line before its neighbours.
    int essentialWidth() const;

signals:
    // The content changed (a new phase, the compact look); the width asked for may have changed.
    void contentChanged();

public:
    static constexpr int spacing = 7;

private:
    void rebuild(bool animated);

    DictationController &m_dictation;
    const Clock &m_clock;
    bool m_compact;
    Content m_content;
    QHBoxLayout *m_row;
    QWidget *m_holder = nullptr;
    QPointer<QWidget> m_indicator;
    QPointer<QWidget> m_timecode;
    QPointer<QWidget> m_text;
    DictationPhase::Kind m_shownPhase = DictationPhase::Kind::idle;
};

} // namespace quorvel::ui
