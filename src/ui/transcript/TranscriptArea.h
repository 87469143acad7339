#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class AccessibilityNotice;
class CaptionEditor;
class EmptyCaption;
class FadeOverlay;
class ErrorBanner;
class PanelState;
class SplitView;
class TranscriptFooter;
class Transition;
class UnsavedBar;

// The panel's main body under the header: the failure and history banners, then either the split view
// of a rewritten record or the live caption with its footer, and at the bottom the unsaved-edit bar
// while an action waits behind an unsaved edit. It keeps no state of its own: everything it shows
// follows the dictation controller, its history and settings, and the panel state, which outlive it.
//
// Changes of the models are gathered and shown once per turn of the event loop, so one recognition
// result (new final text and a new tail, two changes) costs one update of the caption.
//
// When what it shows comes to need more height than it has (a banner over the split view, the unsaved
// bar under a short caption), it asks the panel for that height through the panel state's height
// request, once per rise of the need: each banner at its wrapped height, two whole lines of each text,
// the footer and the bar. A panel the user made smaller afterwards stays as the user left it.
class TranscriptArea : public QWidget {
    Q_OBJECT
public:
    TranscriptArea(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);
    ~TranscriptArea() override;

    // Shows the models' state now (a change of the models schedules this by itself).
    void refresh();

    // The least height of what it shows, at its width.
    int leastHeight() const;

    // Parts, for the panel's tests and screenshots; the banners are null while not shown.
    ErrorBanner *failureBanner() const { return m_failureBanner; }
    ErrorBanner *historyBanner() const { return m_historyBanner; }
    ErrorBanner *processingBanner() const { return m_processingBanner; }
    SplitView *splitView() const { return m_split; }
    QWidget *captionColumn() const { return m_captionColumn; }
    EmptyCaption *emptyCaption() const { return m_empty; }
    CaptionEditor *caption() const { return m_caption; }
    AccessibilityNotice *accessibilityNotice() const { return m_notice; }
    TranscriptFooter *footer() const { return m_footer; }
    UnsavedBar *unsavedBar() const { return m_unsaved; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRefresh();
    void scheduleRoomCheck();
    void askForRoom();
    void showBanner(ErrorBanner *&banner, QVBoxLayout *layout, int index, const QString *message, bool withAction,
                    const std::function<ErrorBanner *()> &make);

    DictationController &m_dictation;
    PanelState &m_state;
    bool m_refreshPending = false;
    bool m_roomCheckPending = false;
    // The least height last seen; a request goes out only when the need rises above it.
    int m_knownLeast = 0;

    QVBoxLayout *m_column;
    QVBoxLayout *m_captionLayout;
    ErrorBanner *m_failureBanner = nullptr;
    ErrorBanner *m_historyBanner = nullptr;
    ErrorBanner *m_processingBanner = nullptr;
    SplitView *m_split;
    QWidget *m_captionColumn;
    EmptyCaption *m_empty;
    CaptionEditor *m_caption;
    AccessibilityNotice *m_notice = nullptr;
    TranscriptFooter *m_footer;
    UnsavedBar *m_unsaved;
    // How far the unsaved bar has come up from the bottom edge, 0 to 1.
    Transition *m_unsavedReveal;
    bool m_unsavedShown = false;
    bool m_shownOnce = false;
    FadeOverlay *m_fade;
};

} // namespace quorvel::ui
