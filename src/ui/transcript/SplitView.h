#pragma once

#include "core/history/Transcript.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class BottomFade;
class CaptionEditor;
class CopyButton;
class CopyIcon;
class DigitsLabel;
class ErrorBanner;
class PanelState;
class PillButton;
class ProcessMenu;
class SkeletonText;
class VersionRail;

// A rewritten record: the source pane (its time and duration, a copy icon, the read-only source text)
// over a 1-px separator and the version pane (the version's title and time, the process button, the
// save button while an edit is unsaved, a copy control; an error banner after a failed rewrite; the
// shown version's editable text, or pulsing bars while a rewrite runs), with the version rail at its
// left from two versions up (a running rewrite counts as one). It keeps no data of its own: the owner
// hands it the current record and it reads the controller and the panel state.
//
// However short it gets, each text keeps two whole lines: the source pane gives up its share first,
// then the bottom fades get shorter; the split view asks its owner for at least the height of two lines
// of each text (with the error banner at its wrapped height).
class SplitView : public QWidget {
    Q_OBJECT
public:
    SplitView(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);

    // The record to show, then everything read again from the models.
    void setRecord(const Transcript &record);
    void refresh();
    const std::optional<Transcript> &record() const { return m_record; }

    // Parts, for the panel's tests and screenshots.
    QWidget *sourcePane() const { return m_sourcePane; }
    DigitsLabel *sourceMeta() const { return m_sourceMeta; }
    CopyIcon *sourceCopy() const { return m_sourceCopy; }
    CaptionEditor *sourceEditor() const { return m_sourceEditor; }
    VersionRail *rail() const { return m_rail; }
    QWidget *railColumn() const { return m_railColumn; }
    QLabel *versionTitle() const { return m_versionTitle; }
    DigitsLabel *versionTime() const { return m_versionTime; }
    ProcessMenu *processButton() const { return m_process; }
    PillButton *saveButton() const { return m_save; }
    CopyIcon *versionCopyIcon() const { return m_versionCopyIcon; }
    CopyButton *versionCopyButton() const { return m_versionCopyButton; }
    ErrorBanner *errorBanner() const { return m_errorBanner; }
    SkeletonText *skeleton() const { return m_skeleton; }
    CaptionEditor *versionEditor() const { return m_versionEditor; }
    QHBoxLayout *versionHeader() const { return m_versionHeader; }

    QSize minimumSizeHint() const override;
    // The least heights of the panes: header and two whole lines of text (the version pane's with its
    // error banner, when shown, at the split view's width).
    int sourceMinimumHeight() const;
    int versionMinimumHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void copySource();
    void copyVersion();
    void save();
    void showError();

    DictationController &m_dictation;
    PanelState &m_state;
    std::optional<Transcript> m_record;

    QWidget *m_sourcePane;
    DigitsLabel *m_sourceMeta;
    CopyIcon *m_sourceCopy;
    CaptionEditor *m_sourceEditor;
    QWidget *m_railColumn;
    VersionRail *m_rail;
    QHBoxLayout *m_versionHeader;
    QLabel *m_versionTitle;
    DigitsLabel *m_versionTime;
    ProcessMenu *m_process;
    PillButton *m_save;
    CopyIcon *m_versionCopyIcon;
    CopyButton *m_versionCopyButton;
    QVBoxLayout *m_versionColumn;
    ErrorBanner *m_errorBanner = nullptr;
    QWidget *m_skeletonBox;
    SkeletonText *m_skeleton;
    QHBoxLayout *m_skeletonRow;
    QWidget *m_editorBox;
    CaptionEditor *m_versionEditor;
    QHBoxLayout *m_editorRow;
    int m_minimumHeight = 0;
    BottomFade *m_sourceFade;
    BottomFade *m_versionFade;
};

} // namespace quorvel::ui
