/*
 * Builds the body column under the header and keeps it in step with the dictation controller, its
 * history and settings, and the panel state. Every watched signal goes to scheduleRefresh, which
 * queues at most one refresh per turn of the event loop. Refresh rebuilds the banners, picks the
 * split view or the caption column (and inside it the empty or the live caption), and raises or
 * lowers the unsaved bar. Each refresh then queues askForRoom, which compares leastHeight with the
 * last known need. The first refresh runs from the constructor with m_shownOnce still false, so it
 * runs no fade and no animation.
 */
#include "ui/transcript/TranscriptArea.h"

#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Motion.h"
#include "ui/transcript/AccessibilityNotice.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/EmptyCaption.h"
#include "ui/transcript/FadeOverlay.h"
#include "ui/transcript/SplitView.h"
#include "ui/transcript/TranscriptFooter.h"
#include "ui/transcript/TranscriptTexts.h"
#include "ui/transcript/UnsavedBar.h"

#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

// The room the unsaved bar takes at the bottom of the column while it comes up. The bar keeps its
// whole height at the slot's top and the slot shows as much of it as it is high, so the bar moves up
// from the bottom edge instead of being squeezed.
class BarSlot : public QWidget {
public:
    explicit BarSlot(QWidget *bar) : m_bar(bar)
    {
        // As the bar's parent, the slot clips it to the slot's own height.
        m_bar->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // It starts with no height, so a fresh slot shows nothing of the bar.
        setFixedHeight(0);
    }

    // How far the bar has come up, 0 to 1.
    void reveal(double shown)
    {
        // For example, a bar 40 px high at shown = 0.5 gives a 20 px slot, which shows the bar's
        // top 20 px.
        setFixedHeight(qRound(shown * m_bar->sizeHint().height()));
        // At 0 the slot is hidden as well, so a lowered bar is not drawn at all.
        setVisible(shown > 0);
    }

    // The width comes from the bar so the column leaves room for it; the height follows the
    // current reveal.
    QSize sizeHint() const override { return QSize(m_bar->sizeHint().width(), height()); }
    QSize minimumSizeHint() const override { return QSize(m_bar->minimumSizeHint().width(), height()); }

protected:
    // The bar always keeps its full hinted height, whatever the slot's height is.
    void resizeEvent(QResizeEvent *) override { m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height()); }

private:
    QWidget *m_bar;
};

} // namespace

TranscriptArea::TranscriptArea(DictationController &dictation, PanelState &state, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The split view and the caption column both stretch by 1, and only one is visible at a time,
    // so the one shown takes all the spare height.
    m_split = new SplitView(dictation, state);
    m_column->addWidget(m_split, 1);

    m_captionColumn = new QWidget;
    m_captionLayout = new QVBoxLayout(m_captionColumn);
    m_captionLayout->setContentsMargins(0, 0, 0, 0);
    m_captionLayout->setSpacing(0);
    m_empty = new EmptyCaption(dictation.settings().recordHotKey().displayString());
    m_captionLayout->addWidget(m_empty, 1);
    // If the controller is gone, the caption's getter returns an empty string and its setter does
    // nothing.
    const QPointer<DictationController> model(&dictation);
    CaptionValue live;
    // The caption reads and writes the controller's edit text directly, so typing changes the edit
    // and does not go through refresh.
    live.text = {[model] { return model ? model->editText() : QString(); },
                 [model](const QString &text) {
                     if (model)
                         model->setEditText(text);
                 }};
    live.fontSize = 19;
    live.editable = true;
    live.topInset = 22;
    live.color = Theme::nsText;
    live.sideInset = layout::panelInset - 5;
    m_caption = new CaptionEditor(live);
    m_captionLayout->addWidget(m_caption, 1);
    m_footer = new TranscriptFooter(dictation, state);
    m_captionLayout->addWidget(m_footer);
    m_column->addWidget(m_captionColumn, 1);

    m_unsaved = new UnsavedBar(dictation);
    // The slot comes last and has no stretch, so the bar sits at the column's bottom edge.
    auto *slot = new BarSlot(m_unsaved);
    slot->hide();
    m_column->addWidget(slot);
    // The transition starts at 0 and hands every value it produces to the slot's reveal.
    m_unsavedReveal = new Transition(
        0, [slot](double shown) { slot->reveal(shown); }, this);

    m_fade = new FadeOverlay(this);

    // The generic lambda sends any model's signal to the same coalesced refresh.
    const auto follow = [this](auto *model, auto signal) {
        connect(model, signal, this, &TranscriptArea::scheduleRefresh);
    };
    follow(&dictation, &DictationController::phaseChanged);
    follow(&dictation, &DictationController::liveTextChanged);
    follow(&dictation, &DictationController::editTextChanged);
    follow(&dictation, &DictationController::currentIDChanged);
    follow(&dictation, &DictationController::jobsChanged);
    follow(&dictation, &DictationController::processingErrorChanged);
    follow(&dictation, &DictationController::pendingActionChanged);
    follow(&dictation, &DictationController::needsAccessibilityChanged);
    follow(&dictation.history(), &HistoryStore::itemsChanged);
    follow(&dictation.history(), &HistoryStore::problemChanged);
    follow(&dictation.settings(), &AppSettings::recordHotKeyChanged);
    follow(&state, &PanelState::copiedChanged);
    refresh();
}

TranscriptArea::~TranscriptArea() = default;

void TranscriptArea::scheduleRefresh()
{
    // std::exchange returns the previous flag. A second change in the same turn (for example
    // liveTextChanged, then editTextChanged) finds it already set and queues nothing more.
    if (std::exchange(m_refreshPending, true))
        return;
    // Because the call is queued, it runs after every handler of the current signal has finished.
    QMetaObject::invokeMethod(this, &TranscriptArea::refresh, Qt::QueuedConnection);
}

void TranscriptArea::showBanner(ErrorBanner *&banner, QVBoxLayout *layout, int index, const QString *message,
                                bool withAction, const std::function<ErrorBanner *()> &make)
{
    // A banner is made anew only when what it says or offers changes.
    if (message && banner && banner->message() == *message && bool(banner->actionButton()) == withAction)
        return;
    // The old banner is deleted before a new one is made, which also takes it out of its layout. A
    // null message stops here and leaves no banner.
    delete banner;
    banner = nullptr;
    if (!message)
        return;
    banner = make();
    // The index places the banner within the layout's existing order.
    layout->insertWidget(index, banner);
}

void TranscriptArea::refresh()
{
    // The flag is cleared first, so a signal raised during this refresh queues another refresh.
    m_refreshPending = false;
    const bool busy = m_dictation.isBusy();
    const DictationPhase &phase = m_dictation.phase();
    const std::optional<Transcript> record = m_dictation.current();

    // 1. The failure of the last dictation.
    const std::optional<DictationFailure> failure =
        phase.kind == DictationPhase::Kind::error ? phase.failure : std::nullopt;
    // The failure banner always goes at the top of the column.
    showBanner(m_failureBanner, m_column, 0, failure ? &failure->message : nullptr,
               failure && transcript::remedyAction(*failure, m_state).has_value(),
               [&] { return new ErrorBanner(failure->message, transcript::remedyAction(*failure, m_state)); });
    // 2. A problem with the history file.
    const auto &problem = m_dictation.history().problem();
    const QString problemMessage = problem ? problem->message() : QString();
    // The history banner goes under the failure banner when that banner exists, and at the top
    // otherwise.
    showBanner(m_historyBanner, m_column, m_failureBanner ? 1 : 0, problem ? &problemMessage : nullptr, false,
               [&] { return new ErrorBanner(problemMessage, std::nullopt); });

    // 3. The split view of a rewritten record, or the live caption with its footer.
    const bool split = record && !busy && (!record->versions.isEmpty() || m_dictation.currentJob());
    // The split view and the caption replace each other with a fade (not at first display).
    QWidget *leaving = split ? m_captionColumn : static_cast<QWidget *>(m_split);
    // Only the part that is leaving and still visible gets a fade. If the choice has not changed,
    // the leaving part is the one already hidden, so no fade runs. The snapshot is placed at the
    // part's position in this widget.
    if (m_shownOnce && leaving->isVisible() && isVisible())
        m_fade->fadeOut(leaving->grab(), QRect(leaving->mapTo(this, QPoint()), leaving->size()), motion().clearFlash);
    m_split->setVisible(split);
    m_captionColumn->setVisible(!split);
    if (split) {
        // Every time the split view is shown, it is given the record again, because the record's
        // versions or its job may have changed.
        m_split->setRecord(*record);
    } else {
        const bool empty = !busy && !record;
        // The empty caption and the live caption replace each other with the same fade.
        QWidget *leavingCaption = empty ? static_cast<QWidget *>(m_caption) : m_empty;
        if (m_shownOnce && leavingCaption->isVisible() && isVisible())
            m_fade->fadeOut(leavingCaption->grab(),
                            QRect(leavingCaption->mapTo(this, QPoint()), leavingCaption->size()), motion().clearFlash);
        m_empty->setVisible(empty);
        m_caption->setVisible(!empty);
        if (empty) {
            // The key text is read again each time because a change of the record hotkey also
            // triggers a refresh.
            m_empty->setKey(m_dictation.settings().recordHotKey().displayString());
        } else {
            // Starting from the current value keeps the fixed fields set in the constructor, such
            // as the insets, font and text binding.
            CaptionValue live = m_caption->value();
            live.tail = m_dictation.liveText();
            live.placeholder = transcript::placeholder(phase);
            // While busy, the caption follows the end of the text as it grows.
            live.followsEnd = busy;
            m_caption->setValue(live);
        }
        const auto &processingError = m_dictation.processingError();
        const bool showsError = processingError && !busy;
        // Index 2 puts the banner after the empty and live captions and before the notice and the
        // footer.
        showBanner(m_processingBanner, m_captionLayout, 2, showsError ? &processingError->message : nullptr,
                   showsError && transcript::remedyAction(*processingError, m_state).has_value(), [&] {
                       return new ErrorBanner(processingError->message,
                                              transcript::remedyAction(*processingError, m_state));
                   });
        // A processing error or accessibility notice is held back while dictation is busy.
        const bool notice = m_dictation.needsAccessibility() && !busy;
        if (notice && !m_notice) {
            m_notice = new AccessibilityNotice(m_dictation);
            // The notice goes just above the footer, so it always comes after the processing
            // banner.
            m_captionLayout->insertWidget(m_captionLayout->indexOf(m_footer), m_notice);
        } else if (!notice && m_notice) {
            delete m_notice;
            m_notice = nullptr;
        }
        // The footer is refreshed only from here, and only while the caption column is shown.
        m_footer->refresh();
    }

    // 4. The unsaved-edit bar comes up from the bottom edge and goes back down (not at first display).
    const bool pending = m_dictation.hasPendingAction();
    // This runs when the wanted bar state changes, and on the first refresh so the bar starts at
    // its right place.
    if (pending != m_unsavedShown || !m_shownOnce) {
        m_unsavedShown = pending;
        if (m_shownOnce)
            m_unsavedReveal->animateTo(pending ? 1 : 0, motion().frame);
        else
            m_unsavedReveal->jumpTo(pending ? 1 : 0);
    }
    // From here on, every change of parts fades and the bar animates.
    m_shownOnce = true;
    scheduleRoomCheck();
}

int TranscriptArea::leastHeight() const
{
    const int w = width();
    const auto least = [w](const QWidget *part) {
        return part->hasHeightForWidth() ? part->heightForWidth(w) : part->minimumSizeHint().height();
    };
    int height = 0;
    for (const ErrorBanner *banner : {m_failureBanner, m_historyBanner})
        if (banner)
            height += least(banner);
    // isVisibleTo(this) is used so the check does not depend on whether the area itself is on
    // screen.
    if (m_split->isVisibleTo(this)) {
        height += m_split->minimumSizeHint().height();
    } else {
        if (m_caption->isVisibleTo(this))
            height += qRound(m_caption->value().topInset) + CaptionEditor::linesHeight(m_caption->value().fontSize, 2);
        else
            height += least(m_empty);
        if (m_processingBanner)
            height += least(m_processingBanner);
        if (m_notice)
            height += least(m_notice);
        height += TranscriptFooter::footerHeight;
    }
    // The target state counts, not how far the animation has got, so the bar counts at its full
    // height as soon as it starts to come up.
    if (m_unsavedShown)
        height += m_unsaved->sizeHint().height();
    return height;
}

void TranscriptArea::scheduleRoomCheck()
{
    // Looked at once the layout has placed what the refresh changed.
    if (std::exchange(m_roomCheckPending, true))
        return;
    QMetaObject::invokeMethod(this, &TranscriptArea::askForRoom, Qt::QueuedConnection);
}

void TranscriptArea::askForRoom()
{
    m_roomCheckPending = false;
    // A hidden area asks for nothing; showEvent queues the check again when it appears.
    if (!isVisible())
        return;
    const int least = leastHeight();
    // For example, with a known need of 300, a need of 340 and a height of 320, the area lacks 20
    // px, so it asks for the window's height plus 20. With a height of 360 it asks for nothing,
    // but 340 becomes the known need.
    const bool rose = least > m_knownLeast;
    m_knownLeast = least;
    // The panel grows by what the area lacks; the header above keeps its height.
    if (rose && least > height() && m_state.onNeedsHeight)
        m_state.onNeedsHeight(window()->height() - height() + least);
}

void TranscriptArea::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleRoomCheck();
}

void TranscriptArea::resizeEvent(QResizeEvent *event)
{
    // After the first check, a change of width resets the known need to the need at the new width.
    // That higher need counts as known, so it sends no request now or at the next check.
    QWidget::resizeEvent(event);
    // A need that rises because the user narrowed the panel (banners wrap to more lines) asks nothing:
    // the user sizes the panel as they like.
    if (m_knownLeast > 0 && event->size().width() != event->oldSize().width())
        m_knownLeast = leastHeight();
}

} // namespace quorvel::ui
