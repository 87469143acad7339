// The panel's body at the sizes a user has (the main column at the panel's least and default sizes,
// under the 40-px header and its line) with the longest content: a record of a long dictation, a long
// version, every banner. Each row says what the user must see: texts that line up with their labels,
// parts of a line that fit whole or go whole, and two whole lines of each text above its fade.
#include "AreaFixture.h"

#include "core/api/ServerError.h"
#include "ui/controls/BottomFade.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/DigitsLabel.h"
#include "ui/transcript/SplitView.h"
#include "ui/transcript/TranscriptFooter.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// The main column's body: the panel's size less the header (40) and its line (1).
constexpr QSize leastBody(380, 260 - 41);
constexpr QSize narrowBody(400, 300 - 41);
constexpr QSize defaultBody(460, 380 - 41);
// The longest name a custom mode may have.
const QString longestModeName = QStringLiteral("Письмо руководству фирмы");

const QString longSource = QStringLiteral(
    "ну значит надо позвонить маме вечером и это самое спросить про выходные а потом ещё написать Серёже "
    "про отчёт и перенести встречу на пятницу потому что в четверг у нас релиз");
const QString longVersion =
    QStringLiteral("Нужно позвонить маме вечером и спросить про выходные, потом написать Серёже про отчёт и перенести "
                   "встречу на пятницу: в четверг у нас релиз.");

// Where the first character of the editor's text is drawn, in `in`'s coordinates.
int textEdge(const CaptionEditor *editor, const QWidget *in)
{
    QTextCursor start(editor->document());
    return editor->viewport()->mapTo(in, editor->cursorRect(start).topLeft()).x();
}

// Where a label's text starts, in `in`'s coordinates.
int textEdge(const QLabel *label, const QWidget *in)
{
    return label->mapTo(in, label->contentsRect().topLeft()).x();
}

// The bottom of the editor's second line of text, in its viewport.
double secondLineBottom(const CaptionEditor *editor)
{
    const QTextBlock block = editor->document()->firstBlock();
    const QTextLayout *layout = block.layout();
    EXPECT_GE(layout->lineCount(), 3) << "the text must run past two lines";
    const QRectF blockRect = editor->document()->documentLayout()->blockBoundingRect(block);
    return blockRect.top() + layout->lineAt(1).rect().bottom() - editor->verticalScrollBar()->value();
}

// Two whole lines show above the editor's bottom fade (a short editor gives its fade less room).
void expectTwoWholeLines(const CaptionEditor *editor, const char *which)
{
    const auto *fade = editor->findChild<BottomFade *>();
    ASSERT_NE(fade, nullptr) << which;
    EXPECT_LE(secondLineBottom(editor), editor->viewport()->height() - fade->fadeHeight()) << which;
}

// Every shown part of `view` lies inside it.
void expectInside(const QWidget *view)
{
    for (const QWidget *part : view->findChildren<QWidget *>()) {
        if (!part->isVisibleTo(view) || part->isWindow())
            continue;
        const QRect rect(part->mapTo(view, QPoint(0, 0)), part->size());
        EXPECT_LE(rect.right(), view->width() - 1) << part->metaObject()->className();
        EXPECT_GE(rect.left(), 0) << part->metaObject()->className();
    }
}

enum class Banner { none, failure, rewriteFailure, both };

struct BodyCase {
    const char *name;
    QSize body;
    Banner banner;
    // The fullest header (the rail, a version of a mode with the longest name, an unsaved edit) or
    // footer (an unsaved edit).
    bool fullestHeader = false;
};

void PrintTo(const BodyCase &c, std::ostream *os)
{
    *os << c.name;
}

void raise(AreaFixture &f, Banner banner)
{
    if (banner == Banner::rewriteFailure || banner == Banner::both) {
        f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
            throw ServerError::code("update_required");
        };
        f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
        test::drainEvents();
    }
    if (banner == Banner::failure || banner == Banner::both) {
        // The longest failure a user meets: a taken key of four parts, over two lines at these widths.
        f.controller.reportHotKeyConflicts({QStringLiteral("Ctrl+Alt+Shift+R")});
    }
    f.settle();
}

// The panel kept its width and grew downwards only, when it grew for what it shows.
void expectGrownDownwardsOnly(AreaFixture &f, QSize body)
{
    EXPECT_EQ(f.window.width(), body.width());
    EXPECT_GE(f.window.height(), body.height());
}

// The bottom of `part` in the area.
int bottomIn(const QWidget *part, const QWidget *area)
{
    return part->mapTo(area, QPoint(0, part->height())).y();
}

class SplitLayoutTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SplitLayoutTable, TextsLineUpWithTheirLabelsAndKeepTwoWholeLines)
{
    const BodyCase &c = GetParam();
    AreaFixture f;
    // As the panel's window: its least size is its own, whatever its content asks for. The panel is at
    // this size when the record opens and when the banners come.
    f.window.setMinimumSize(c.body);
    f.window.resize(c.body);
    f.settle();
    if (c.fullestHeader) {
        const Transcript record = f.openRecord(longSource, 61, {longVersion});
        const Version custom{QUuid::createUuid(), Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()),
                             QStringLiteral("custom:") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                             longestModeName, longVersion};
        f.history.addVersion(custom, record.id);
        f.history.selectVersion(custom.id, record.id);
        f.controller.open(*std::find_if(f.history.items().begin(), f.history.items().end(),
                                        [&](const Transcript &item) { return item.id == record.id; }));
        f.controller.setEditText(longVersion + QStringLiteral(" Правка."));
    } else {
        f.openRecord(longSource, 61, {longVersion});
    }
    ASSERT_EQ(f.window.size(), c.body);
    raise(f, c.banner);
    expectGrownDownwardsOnly(f, c.body);
    SplitView *split = f.area->splitView();
    ASSERT_TRUE(f.shows(split));
    if (c.banner == Banner::rewriteFailure) {
        ASSERT_NE(split->errorBanner(), nullptr);
    }

    const auto *source = split->sourcePane()->findChild<QLabel *>();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->text(), QStringLiteral("Исходник"));
    EXPECT_EQ(textEdge(split->sourceEditor(), split), textEdge(source, split));
    EXPECT_EQ(textEdge(split->versionEditor(), split), textEdge(split->versionTitle(), split));
    expectTwoWholeLines(split->sourceEditor(), "source");
    expectTwoWholeLines(split->versionEditor(), "version");
    EXPECT_LE(bottomIn(split, f.area), f.area->height());
    // Each pane shows its text from the top.
    EXPECT_EQ(split->sourceEditor()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(split->versionEditor()->verticalScrollBar()->value(), 0);
    expectInside(split);
    EXPECT_LE(split->sourceMeta()->geometry().right(), split->sourceCopy()->geometry().left());
    // The title gives way to the time beside it and shows its whole text in the tool tip when cut.
    if (split->versionTime()->isVisibleTo(split)) {
        EXPECT_LE(split->versionTitle()->geometry().right(), split->versionTime()->geometry().left());
    }
    if (c.fullestHeader) {
        ASSERT_TRUE(split->saveButton()->isVisibleTo(split));
        ASSERT_TRUE(split->railColumn()->isVisibleTo(split));
        EXPECT_EQ(split->versionTitle()->text(), longestModeName);
        if (split->versionTitle()->width() < split->versionTitle()->sizeHint().width()) {
            EXPECT_EQ(split->versionTitle()->toolTip(), longestModeName);
        }
    }
    // Whatever it shows, the split view fits the panel's least width, so a panel narrowed to it is not
    // held wider.
    EXPECT_LE(split->minimumSizeHint().width(), layout::mainColumnMinWidth);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLayoutTable,
                         ::testing::Values(BodyCase{"Least", leastBody, Banner::none},
                                           BodyCase{"LeastUnderAFailure", leastBody, Banner::failure},
                                           BodyCase{"LeastWithARewriteFailure", leastBody, Banner::rewriteFailure},
                                           BodyCase{"LeastUnderBothBanners", leastBody, Banner::both},
                                           BodyCase{"LeastWithTheFullestHeader", leastBody, Banner::none, true},
                                           BodyCase{"NarrowWithTheFullestHeader", narrowBody, Banner::none, true},
                                           BodyCase{"Default", defaultBody, Banner::none},
                                           BodyCase{"DefaultWithTheFullestHeader", defaultBody, Banner::none, true},
                                           BodyCase{"DefaultUnderAFailure", defaultBody, Banner::failure},
                                           BodyCase{"DefaultWithARewriteFailure", defaultBody, Banner::rewriteFailure}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SplitTitle, AModeNameThatLooksLikeMarkupShowsItsCharacters)
{
    AreaFixture f;
    f.window.resize(QSize(640, 380));
    f.settle();
    const Transcript record = f.openRecord(longSource, 61, {});
    const QString name = QStringLiteral("<b>Жирный</b> <img src=x>");
    const Version custom{QUuid::createUuid(), Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()),
                         QStringLiteral("custom:") + QUuid::createUuid().toString(QUuid::WithoutBraces), name,
                         longVersion};
    f.history.addVersion(custom, record.id);
    f.history.selectVersion(custom.id, record.id);
    f.controller.open(*std::find_if(f.history.items().begin(), f.history.items().end(),
                                    [&](const Transcript &item) { return item.id == record.id; }));
    f.settle();
    const QLabel *title = f.area->splitView()->versionTitle();
    ASSERT_EQ(title->text(), name);
    // Taken for markup, it would ask only for the width of "Жирный" and an empty picture.
    EXPECT_GE(title->sizeHint().width(), title->fontMetrics().horizontalAdvance(name));
}

class FooterLayoutTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(FooterLayoutTable, TheMetaLineShowsWholePartsAndTheCaptionLinesUpWithTheInset)
{
    const BodyCase &c = GetParam();
    AreaFixture f;
    // A long dictation: a time, a duration of over an hour and a word count of four digits.
    QStringList words;
    for (int i = 0; i < 1234; ++i)
        words << QStringLiteral("слово");
    f.window.setMinimumSize(c.body);
    f.window.resize(c.body);
    f.settle();
    f.openRecord(words.join(QLatin1Char(' ')), 3725);
    // The fullest footer: the save button of an unsaved edit beside the process and copy buttons.
    if (c.fullestHeader)
        f.controller.setEditText(f.controller.editText() + QStringLiteral(" ещё"));
    raise(f, c.banner);
    expectGrownDownwardsOnly(f, c.body);
    TranscriptFooter *footer = f.area->findChild<TranscriptFooter *>();
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(f.shows(footer));
    expectInside(footer);

    const DigitsLabel *meta = footer->meta();
    const QString full = meta->text();
    const QString shown = meta->shownText();
    const QString separator = QStringLiteral(" · ");
    ASSERT_EQ(full.split(separator).size(), 3) << full.toStdString();
    // The first parts, each whole; nothing cut, no "…".
    EXPECT_FALSE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(full.startsWith(shown)) << shown.toStdString();
    EXPECT_TRUE(shown.isEmpty() || shown == full || full.mid(shown.size()).startsWith(separator))
        << shown.toStdString();
    EXPECT_LE(TabularDigits(uiFont(11)).width(shown), meta->width()) << shown.toStdString();
    EXPECT_LE(meta->geometry().right(), footer->processButton()->geometry().left());
    if (c.body.width() >= defaultBody.width()) {
        EXPECT_EQ(shown, full);
    }

    // The caption's text starts at the panel's inset, where the empty caption's texts start.
    const CaptionEditor *caption = nullptr;
    for (const CaptionEditor *editor : f.area->findChildren<CaptionEditor *>())
        if (f.shows(editor))
            caption = editor;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(textEdge(caption, f.area), layout::panelInset);
    // Two whole lines of it from its top, and the footer whole under it.
    EXPECT_EQ(caption->verticalScrollBar()->value(), 0);
    EXPECT_LE(secondLineBottom(caption), caption->viewport()->height());
    EXPECT_LE(bottomIn(footer, f.area), f.area->height());
}

INSTANTIATE_TEST_SUITE_P(Cases, FooterLayoutTable,
                         ::testing::Values(BodyCase{"Least", leastBody, Banner::none},
                                           BodyCase{"LeastUnderAFailure", leastBody, Banner::failure},
                                           BodyCase{"LeastUnderBothBanners", leastBody, Banner::both},
                                           BodyCase{"LeastWithAnUnsavedEdit", leastBody, Banner::none, true},
                                           BodyCase{"Default", defaultBody, Banner::none}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::ui
