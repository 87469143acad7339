/*
 * Builds the split view of a rewritten record: a read-only source pane on top, a one-pixel
 * separator, then the version rail beside a version pane. The version pane's header holds the
 * title, the time, the process menu, the save pill and the copy controls, and below it sit either
 * the placeholder bars or the editable version editor. setRecord stores a copy of the record and
 * calls refresh, which each resize also calls; refresh reads the DictationController and
 * PanelState afresh, sets visibility, texts and insets, and shares the height between the panes.
 * The version editor reads and writes the controller's edit text through its binding, and the copy
 * and save actions forward to the controller.
 */
#include "ui/transcript/SplitView.h"

#include "engine/session/DictationController.h"
#include "ui/controls/BottomFade.h"
#include "ui/controls/CopyButton.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/kit/ThemeColors.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/DigitsLabel.h"
#include "ui/transcript/SkeletonText.h"
#include "ui/transcript/SplitLayout.h"
#include "ui/transcript/TranscriptTexts.h"
#include "ui/transcript/VersionRail.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

constexpr int inset = layout::panelInset;

class Separator : public QWidget {
public:
    // One pixel high; refresh counts this line as the 1 between the two panes in its height
    // arithmetic.
    explicit Separator(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), toQColor(Theme::separator)); }
};

QLabel *paneLabel(const QString &text, double size, FontWeight weight, ThemeColor color)
{
    auto *label = new QLabel(text);
    label->setFont(uiFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(color));
    label->setPalette(palette);
    return label;
}

void setLabelColor(QLabel *label, ThemeColor color)
{
    QPalette palette = label->palette();
    // Returns when the colour already matches, so a refresh does not set the palette again each
    // time.
    if (palette.color(QPalette::WindowText) == toQColor(color))
        return;
    palette.setColor(QPalette::WindowText, toQColor(color));
    label->setPalette(palette);
}

// A pane's header row: its content vertically centred, 8 apart, `leading` from the left and 12 from the
// right, of a fixed height.
QHBoxLayout *paneHeader(QWidget *header, int height, int leading)
{
    header->setFixedHeight(height);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(leading, 0, 12, 0);
    row->setSpacing(8);
    return row;
}

constexpr int sourceHeaderHeight = 30;
constexpr int versionHeaderHeight = 36;
constexpr int sourceFontSize = 14;
constexpr int versionFontSize = 17;
constexpr int versionTopInset = 8;
constexpr int sourceFade = 24;
constexpr int versionFade = 28;

// The height of two lines of caption text of that size.
int twoLines(int fontSize)
{
    return CaptionEditor::linesHeight(fontSize, 2);
}

// The version's title: one line, cut with "…" at the end when the header has no room for all of it
// (a custom mode's name runs to 24 characters), the whole title then in its tool tip.
QString shownTitle(const QLabel *label)
{
    // Elides to the label's contents width with its own font metrics; painting and the tool tip
    // both use this, so what is drawn and whether a tip appears agree.
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->contentsRect().width());
}

void updateTitleTip(QLabel *label)
{
    // The tip appears only when the title is actually cut; a whole title clears it.
    label->setToolTip(shownTitle(label) == label->text() ? QString() : plainToolTip(label->text()));
}

class TitleLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        // The least width is one ellipsis, so the layout may shrink the title almost away while
        // the fixed-size time stays whole.
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // Drawn by hand so that the elided form is what appears, the same text the tool tip rule
        // compares against.
        painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shownTitle(this));
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // A resize changes the room, so whether the title is cut, and with it the tip, is decided
        // again.
        updateTitleTip(this);
    }
};

ThemeColor withAlpha(ThemeColor color, double alpha)
{
    // The colour is taken by value, so only the returned copy gets the new alpha.
    color.alpha = alpha;
    return color;
}

} // namespace

SplitView::SplitView(DictationController &dictation, PanelState &state, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The source pane.
    m_sourcePane = new QWidget;
    auto *sourceColumn = new QVBoxLayout(m_sourcePane);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(0);
    auto *sourceHeader = new QWidget;
    auto *sourceRow = paneHeader(sourceHeader, sourceHeaderHeight, inset);
    sourceRow->addWidget(paneLabel(QStringLiteral("Исходник"), 11, FontWeight::semibold, Theme::secondary));
    m_sourceMeta = new DigitsLabel(11, Theme::secondary, 0.8);
    m_sourceMeta->setPartSeparator(QStringLiteral(" · "));
    sourceRow->addWidget(m_sourceMeta, 1);
    // addSpacing adds to the row's own spacing, so subtracting it makes the gap before the icon 8
    // px in total; with the row's spacing of 8 this adds nothing.
    sourceRow->addSpacing(8 - sourceRow->spacing());
    m_sourceCopy = new CopyIcon(QStringLiteral("Скопировать исходник"));
    sourceRow->addWidget(m_sourceCopy);
    sourceColumn->addWidget(sourceHeader);
    CaptionValue source;
    // An empty constant for now: refresh puts the record's text in on each call, and with editable
    // false the user cannot change it.
    source.text = TextBinding::constant(QString());
    source.fontSize = sourceFontSize;
    source.editable = false;
    source.topInset = 0;
    source.color = withAlpha(Theme::nsText, 0.66);
    // inset − 5 plus the editor's 5 px line padding starts the source text at panelInset, on the
    // header label's edge.
    source.sideInset = inset - 5;
    m_sourceEditor = new CaptionEditor(source);
    m_sourceFade = new BottomFade(m_sourceEditor, sourceFade);
    // The split view shares its height out itself (see refresh); the editors take what they get.
    m_sourceEditor->setMinimumHeight(1);
    sourceColumn->addWidget(m_sourceEditor, 1);
    column->addWidget(m_sourcePane);

    column->addWidget(new Separator);

    // The lower row: the rail and the version pane.
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    m_railColumn = new QWidget;
    auto *railRow = new QHBoxLayout(m_railColumn);
    railRow->setContentsMargins(8, 0, 0, 0);
    railRow->setSpacing(0);
    m_rail = new VersionRail(dictation);
    railRow->addWidget(m_rail);
    lower->addWidget(m_railColumn);

    auto *versionPane = new QWidget;
    m_versionColumn = new QVBoxLayout(versionPane);
    m_versionColumn->setContentsMargins(0, 0, 0, 0);
    m_versionColumn->setSpacing(0);
    auto *versionHeader = new QWidget;
    m_versionHeader = paneHeader(versionHeader, versionHeaderHeight, inset);
    m_versionTitle = new TitleLabel;
    // A custom mode's name, which the user wrote: its characters, never markup, also in the layout.
    m_versionTitle->setTextFormat(Qt::PlainText);
    m_versionTitle->setFont(uiFont(12, FontWeight::semibold));
    setLabelColor(m_versionTitle, Theme::text);
    m_versionHeader->addWidget(m_versionTitle);
    m_versionTime = new DigitsLabel(11, Theme::secondary);
    // The time stays whole; the title gives way.
    m_versionTime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_versionHeader->addWidget(m_versionTime);
    // The stretch after the time pushes the process menu, save pill and copy controls to the right
    // edge.
    m_versionHeader->addStretch(1);
    m_versionHeader->addSpacing(8 - m_versionHeader->spacing());
    m_process = new ProcessMenu(std::nullopt, dictation, state);
    m_versionHeader->addWidget(m_process);
    m_save = new PillButton(QStringLiteral("Сохранить"), std::nullopt, false, 26);
    m_save->setToolTip(QStringLiteral("Сохранить правку как новую версию (Ctrl+S)"));
    m_versionHeader->addWidget(m_save);
    m_versionCopyIcon = new CopyIcon(QStringLiteral("Скопировать версию"));
    m_versionHeader->addWidget(m_versionCopyIcon);
    m_versionCopyButton = new CopyButton;
    m_versionHeader->addWidget(m_versionCopyButton);
    m_versionColumn->addWidget(versionHeader);

    m_skeletonBox = new QWidget;
    m_skeletonRow = new QHBoxLayout(m_skeletonBox);
    m_skeleton = new SkeletonText;
    m_skeletonRow->addWidget(m_skeleton, 1, Qt::AlignTop);
    m_versionColumn->addWidget(m_skeletonBox, 1);

    m_editorBox = new QWidget;
    m_editorRow = new QHBoxLayout(m_editorBox);
    m_editorRow->setSpacing(0);
    // The lambdas hold a QPointer, so once the controller is destroyed the getter yields an empty
    // string and the setter does nothing.
    const QPointer<DictationController> model(&dictation);
    CaptionValue version;
    version.text = {[model] { return model ? model->editText() : QString(); },
                    [model](const QString &text) {
                        if (model)
                            model->setEditText(text);
                    }};
    version.fontSize = versionFontSize;
    version.editable = true;
    version.topInset = versionTopInset;
    version.color = Theme::nsText;
    m_versionEditor = new CaptionEditor(version);
    m_versionFade = new BottomFade(m_versionEditor, versionFade);
    m_versionEditor->setMinimumHeight(1);
    m_editorRow->addWidget(m_versionEditor, 1);
    m_versionColumn->addWidget(m_editorBox, 1);
    lower->addWidget(versionPane, 1);
    column->addLayout(lower, 1);

    connect(m_sourceCopy, &QAbstractButton::clicked, this, &SplitView::copySource);
    connect(m_versionCopyIcon, &QAbstractButton::clicked, this, &SplitView::copyVersion);
    connect(m_versionCopyButton, &QAbstractButton::clicked, this, &SplitView::copyVersion);
    connect(m_save, &QAbstractButton::clicked, this, &SplitView::save);
    // Only while the save button is shown (a hidden widget's shortcut does not fire).
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_save);
    // As a window shortcut it fires wherever focus is in the window, not only on the pill; save
    // still checks the controller's state itself.
    saveKey->setContext(Qt::WindowShortcut);
    connect(saveKey, &QShortcut::activated, this, &SplitView::save);
}

void SplitView::setRecord(const Transcript &record)
{
    // No previous record, or a different id, counts as another record; the same record handed
    // again keeps both scroll positions.
    const bool another = !m_record || m_record->id != record.id;
    m_record = record;
    refresh();
    // Another record's texts show from their tops.
    if (another) {
        // Done after refresh, so both editors already hold the new record's texts when scrolled to
        // the top.
        m_sourceEditor->verticalScrollBar()->setValue(0);
        m_versionEditor->verticalScrollBar()->setValue(0);
    }
}

void SplitView::refresh()
{
    // Nothing to show before the first setRecord, so a resize before then changes nothing.
    if (!m_record)
        return;
    const Transcript &record = *m_record;
    const ProcessingJob *job = m_dictation.currentJob();
    const int count = split::railCount(record, job != nullptr);
    const bool railShown = split::showsRail(count);
    const split::VersionInsets insets = split::versionInsets(railShown);
    const std::optional<CopyTarget> copied = m_state.copied();

    m_railColumn->setVisible(railShown);
    // The rail is filled only while shown; hidden, it keeps whatever it last showed.
    if (railShown)
        m_rail->show(record, job != nullptr);

    // The banner is settled first because versionMinimumHeight measures it.
    showError();
    const int sourceLeast = sourceMinimumHeight();
    const int versionLeast = versionMinimumHeight();
    const int minimum = sourceLeast + 1 + versionLeast;
    // updateGeometry only when the least height changed, so the parent re-reads minimumSizeHint
    // only when it has something new.
    if (minimum != m_minimumHeight) {
        m_minimumHeight = minimum;
        updateGeometry();
    }
    // The source pane's share, as long as the version pane keeps two lines and its whole fade; when the
    // room runs short, each pane keeps its two lines and the fades share what is left.
    const int H = height();
    int sourceHeight = 0;
    // Example with least heights of 80 and 120: a 600 px view passes (599 ≥ 80 + 24 + 120 + 28),
    // the share 216 lies within [104, 451], and both fades get their full 24 and 28.
    if (H - 1 >= sourceLeast + sourceFade + versionLeast + versionFade) {
        sourceHeight =
            std::clamp(split::sourcePaneHeight(H), sourceLeast + sourceFade, H - 1 - versionLeast - versionFade);
    } else {
        // Example with the same least heights and a 250 px view: minimum 201, spare 49, source 80
        // + 49 × 24 / 52 = 102 in integer division, leaving 22 px of fade above and 27 below.
        const int spare = std::max(0, H - 1 - minimum);
        sourceHeight = sourceLeast + spare * sourceFade / (sourceFade + versionFade);
    }
    m_sourcePane->setFixedHeight(sourceHeight);
    // Each fade takes what its pane has beyond its two lines, capped at the fade's full height.
    m_sourceFade->setFadeHeight(std::clamp(sourceHeight - sourceLeast, 0, sourceFade));
    m_versionFade->setFadeHeight(std::clamp(H - 1 - sourceHeight - versionLeast, 0, versionFade));
    m_sourceMeta->setText(split::sourceMeta(record));
    // The icon shows copied only when the last copy in PanelState was this record's source.
    m_sourceCopy->setCopied(copied == CopyTarget::source(record.id));
    // Starts from the editor's current value and changes only its text, so font, colour and insets
    // stay as built.
    CaptionValue source = m_sourceEditor->value();
    source.text = TextBinding::constant(record.text);
    m_sourceEditor->setValue(source);

    m_versionHeader->setContentsMargins(insets.headerLeading, 0, 12, 0);
    m_versionTitle->setText(split::versionTitle(record, job));
    // Setting the text causes no resize, so the tip is decided again here.
    updateTitleTip(m_versionTitle);
    // The title is dimmed while a rewrite runs, when it names the job.
    setLabelColor(m_versionTitle, job ? Theme::secondary : Theme::text);
    const std::optional<Version> selected = split::selectedVersion(record);
    m_versionTime->setVisible(selected.has_value() && !job);
    m_versionTime->setText(selected && !job ? transcript::shortTime(selected->date) : QString());
    // The same condition save checks, so the pill shows exactly when pressing it would save.
    m_save->setVisible(m_dictation.hasUnsavedEdit() && !m_dictation.hasPendingAction());
    const bool versionCopied = copied == CopyTarget::record(record.id);
    // Decided from the whole view's width, not the version pane's.
    const bool button = split::copyIsButton(width());
    m_versionCopyIcon->setVisible(!button);
    m_versionCopyIcon->setCopied(versionCopied);
    m_versionCopyButton->setVisible(button);
    m_versionCopyButton->setCopied(versionCopied);
    // The copy pill is disabled while a rewrite runs.
    m_versionCopyButton->setEnabled(!job);

    // The bars and the editor never show together: the bars while a rewrite runs, the editor
    // otherwise.
    m_skeletonBox->setVisible(job != nullptr);
    m_skeletonRow->setContentsMargins(insets.skeletonLeading, 12, inset, 0);
    m_editorBox->setVisible(job == nullptr);
    m_editorRow->setContentsMargins(0, 0, insets.editorTrailing, 0);
    CaptionValue version = m_versionEditor->value();
    version.sideInset = insets.editorSide;
    // setValue hands the editor its new side inset with the rest of its value unchanged.
    m_versionEditor->setValue(version);
}

int SplitView::sourceMinimumHeight() const
{
    // The source header plus two lines of source text.
    return sourceHeaderHeight + twoLines(sourceFontSize);
}

int SplitView::versionMinimumHeight() const
{
    int banner = 0;
    if (m_errorBanner) {
        // The banner wraps at the pane's width: the view's width less the rail column when that is
        // set visible; isVisibleTo answers that even before the view is on screen.
        const int paneWidth = width() - (m_railColumn->isVisibleTo(this) ? m_railColumn->sizeHint().width() : 0);
        banner = m_errorBanner->hasHeightForWidth() ? m_errorBanner->heightForWidth(paneWidth)
                                                    : m_errorBanner->sizeHint().height();
    }
    // Header, banner, the editor's top inset and two lines of version text.
    return versionHeaderHeight + banner + versionTopInset + twoLines(versionFontSize);
}

QSize SplitView::minimumSizeHint() const
{
    int width = QWidget::minimumSizeHint().width();
    if (m_versionCopyButton->isVisibleTo(this)) {
        // The pill shows only from 420 px up; narrower, the icon takes its place. The least width counts
        // the icon, or a panel narrowed from a wide one would be held at the pill's width.
        const int pillOverIcon = m_versionCopyButton->minimumSizeHint().width() - m_versionCopyIcon->sizeHint().width();
        width = std::max(width - pillOverIcon, m_sourcePane->minimumSizeHint().width());
    }
    return QSize(width, sourceMinimumHeight() + 1 + versionMinimumHeight());
}

void SplitView::showError()
{
    const auto &failure = m_dictation.processingError();
    // The banner counts as the same when its message matches and it has an action button exactly
    // when a remedy exists; then nothing is rebuilt.
    const bool same = failure && m_errorBanner && m_errorBanner->message() == failure->message &&
                      bool(m_errorBanner->actionButton()) == bool(transcript::remedyAction(*failure, m_state));
    // No failure and no banner: nothing to do either.
    if (same || (!failure && !m_errorBanner))
        return;
    delete m_errorBanner;
    m_errorBanner = nullptr;
    if (!failure)
        return;
    m_errorBanner = new ErrorBanner(failure->message, transcript::remedyAction(*failure, m_state));
    // Index 1 puts the banner right under the version header, above the bars and the editor.
    m_versionColumn->insertWidget(1, m_errorBanner);
}

void SplitView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Pane heights, fades and the copy control depend on the size, so every resize recomputes
    // them.
    refresh();
}

void SplitView::copySource()
{
    // Tagged as the record's source, so refresh marks the source icon as copied.
    if (m_record)
        m_dictation.copy(m_record->text, CopyTarget::source(m_record->id));
}

void SplitView::copyVersion()
{
    // Copies the controller's current edit text, which may hold an edit not yet saved, tagged as
    // the record.
    if (m_record)
        m_dictation.copy(m_dictation.editText(), CopyTarget::record(m_record->id));
}

void SplitView::save()
{
    // Checked again here because the Ctrl+S shortcut and the pill both land here.
    if (m_dictation.hasUnsavedEdit() && !m_dictation.hasPendingAction())
        m_dictation.saveEdit(true);
}

} // namespace quorvel::ui
