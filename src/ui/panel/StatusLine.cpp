/*
 * Turns the dictation controller's phase into a header line. contentFor maps each phase kind to an
 * indicator, an optional text, its weight and colour, and whether the timer shows. rebuild throws
 * away the previous holder widget and builds a new one from that content. It fades the holder in
 * only when a phase-kind change triggered it. A changed start time rebuilds while recording,
 * without a fade, so the Timecode counts from the new start. StatusText keeps the full string and
 * elides its display to its width, which lets essentialWidth compute the width needed for just the
 * first word.
 */
#include "ui/panel/StatusLine.h"

#include "engine/session/DictationController.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ThemeColors.h"
#include "ui/menus/MenuButtonLabel.h"
#include "ui/panel/MiniSpinner.h"
#include "ui/panel/PulsingDot.h"
#include "ui/panel/Timecode.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

namespace quorvel::ui {

namespace {

// One line of text that asks for its whole width and, given less, shows as much as fits with "…".
class StatusText : public QLabel {
public:
    // The full string is kept apart from QLabel's text, because QLabel's text gets replaced by the
    // elided version on resize.
    explicit StatusText(const QString &text) : m_full(text)
    {
        setTextFormat(Qt::PlainText);
        QLabel::setText(text);
    }

    const QString &fullText() const { return m_full; }

    // The first word, with "…" when more follows.
    QString essential() const
    {
        const qsizetype space = m_full.indexOf(QLatin1Char(' '));
        // Example: "Включаю микрофон…" gives "Включаю…"; a text without a space comes back whole.
        return space < 0 ? m_full : m_full.left(space) + QStringLiteral("…");
    }

    QSize sizeHint() const override
    {
        // Asks for the full text's advance plus 1 px, so a layout that grants the hint never
        // elides it through rounding.
        return QSize(fontMetrics().horizontalAdvance(m_full) + 1, QLabel::sizeHint().height());
    }
    // A zero minimum width lets the layout squeeze the label all the way down, with the elision
    // absorbing the loss.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().horizontalAdvance(m_full) <= width()
                                  ? m_full
                                  : fontMetrics().elidedText(m_full, Qt::ElideRight, width());
        // Re-setting only on a real change avoids needless relayouts and repaints on every resize.
        if (shown != text())
            QLabel::setText(shown);
    }

private:
    QString m_full;
};

} // namespace

StatusLine::Content StatusLine::contentFor(const DictationPhase &phase, bool compact)
{
    Content content;
    switch (phase.kind) {
    case DictationPhase::Kind::idle:
        content = {Indicator::none, QStringLiteral("Quorvel"), FontWeight::semibold, Theme::secondary, false};
        break;
    case DictationPhase::Kind::starting:
        content = {Indicator::spinner, QStringLiteral("Включаю микрофон…"), FontWeight::medium, Theme::secondary,
                   false};
        break;
    case DictationPhase::Kind::recording:
        content = {Indicator::dot, QStringLiteral("Запись"), FontWeight::semibold, Theme::text, true};
        break;
    case DictationPhase::Kind::finishing:
        content = {Indicator::spinner, QStringLiteral("Дораспознаю…"), FontWeight::medium, Theme::secondary, false};
        break;
    case DictationPhase::Kind::error:
        content = {Indicator::errorSymbol, QStringLiteral("Ошибка"), FontWeight::semibold, Theme::error, false};
        break;
    }
    // Compact drops only the text; the indicator and the timecode keep their place.
    if (compact)
        content.text.reset();
    return content;
}

StatusLine::StatusLine(DictationController &dictation, bool compact, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_clock(clock), m_compact(compact), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Repeated signals for the same kind are ignored, so the recording dot and the timer are not
    // restarted.
    connect(&dictation, &DictationController::phaseChanged, this, [this] {
        if (m_dictation.phase().kind != m_shownPhase)
            rebuild(true);
    });
    // The recording's start may come after the phase; the time then counts from it.
    connect(&dictation, &DictationController::startedAtChanged, this, [this] {
        if (m_shownPhase == DictationPhase::Kind::recording)
            rebuild(false);
    });
    // The first content appears without a fade.
    rebuild(false);
}

void StatusLine::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild(false);
}

QString StatusLine::shownText() const
{
    // The QPointer is null when the current content has no text, because the old label died with
    // its holder.
    return m_text ? static_cast<const QLabel *>(m_text.data())->text() : QString();
}

int StatusLine::essentialWidth() const
{
    const int whole = sizeHint().width();
    if (!m_text)
        return whole;
    const auto *text = static_cast<const StatusText *>(m_text.data());
    // Swaps the text's full hint for its first word plus 1 px: a whole width of 200, a text hint
    // of 120 and an essential advance of 50 give 131.
    return whole - text->sizeHint().width() + text->fontMetrics().horizontalAdvance(text->essential()) + 1;
}

void StatusLine::rebuild(bool animated)
{
    m_shownPhase = m_dictation.phase().kind;
    m_content = contentFor(m_dictation.phase(), m_compact);
    // Deleting the holder deletes the old indicator, text and timecode with it, so their QPointers
    // become null. Parts the new content lacks stay null rather than dangling.
    delete m_holder;
    m_holder = new QWidget(this);
    auto *row = new QHBoxLayout(m_holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    switch (m_content.indicator) {
    case Indicator::none:
        break;
    case Indicator::spinner:
        // Created without a parent; adding it to the row reparents it into the holder.
        m_indicator = new MiniSpinner;
        break;
    case Indicator::dot:
        m_indicator = new PulsingDot;
        break;
    case Indicator::errorSymbol: {
        auto *symbol = new MenuButtonLabel;
        symbol->setSymbol(MenuButtonLabel::Symbol{QStringLiteral("exclamationmark.circle.fill"), 12,
                                                  FontWeight::regular, Theme::error});
        m_indicator = symbol;
        break;
    }
    }
    if (m_content.indicator != Indicator::none)
        row->addWidget(m_indicator, 0, Qt::AlignVCenter);
    if (m_content.text) {
        auto *text = new StatusText(*m_content.text);
        text->setFont(uiFont(12, m_content.weight));
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        text->setAccessibleName(*m_content.text);
        m_text = text;
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, toQColor(m_content.color));
        text->setPalette(palette);
        row->addWidget(text, 0, Qt::AlignVCenter);
    }
    if (m_content.timecode) {
        // An absent start time makes the Timecode count from its own now, so it shows 0:00.
        m_timecode = new Timecode(m_dictation.startedAt(), m_clock);
        row->addWidget(m_timecode, 0, Qt::AlignVCenter);
    }
    m_row->addWidget(m_holder);
    m_holder->show();
    // The width asked for may have changed, so the layout and the owner, through contentChanged,
    // are told every time.
    updateGeometry();
    emit contentChanged();

    const auto duration = motion().frame;
    if (!animated || duration.count() <= 0)
        return;
    // Opacity is set to 0 within the same event-loop turn as the show, so the new content never
    // flashes at full strength.
    auto *fade = new QGraphicsOpacityEffect(m_holder);
    fade->setOpacity(0);
    m_holder->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", m_holder);
    animation->setDuration(int(duration.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(easeOut());
    // The effect draws through an offscreen image; it goes once the content is fully in.
    connect(animation, &QAbstractAnimation::finished, m_holder,
            [holder = m_holder] { holder->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quorvel::ui
