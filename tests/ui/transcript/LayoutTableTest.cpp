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
constexpr QSize defaultBody(460, 380 - 41);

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

enum class Banner { none, failure, rewriteFailure };

struct BodyCase {
    const char *name;
    QSize body;
    Banner banner;
};

void PrintTo(const BodyCase &c, std::ostream *os)
{
    *os << c.name;
}

void raise(AreaFixture &f, Banner banner)
{
    switch (banner) {
    case Banner::none:
        break;
    case Banner::failure:
        // The longest failure a user meets: a taken key of four parts, over two lines at these widths.
        f.controller.reportHotKeyConflicts({QStringLiteral("Ctrl+Alt+Shift+R")});
        break;
    case Banner::rewriteFailure:
        f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
            throw ServerError::code("update_required");
        };
        f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
        test::drainEvents();
        break;
    }
    f.settle();
}

class SplitLayoutTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SplitLayoutTable, TextsLineUpWithTheirLabelsAndKeepTwoWholeLines)
{
    const BodyCase &c = GetParam();
    AreaFixture f;
    f.openRecord(longSource, 61, {longVersion});
    raise(f, c.banner);
    // As the panel's window: its least size is its own, whatever its content asks for.
    f.window.setMinimumSize(c.body);
    f.window.resize(c.body);
    f.settle();
    ASSERT_EQ(f.window.size(), c.body);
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
    expectInside(split);
    EXPECT_LE(split->sourceMeta()->geometry().right(), split->sourceCopy()->geometry().left());
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLayoutTable,
                         ::testing::Values(BodyCase{"Least", leastBody, Banner::none},
                                           BodyCase{"LeastUnderAFailure", leastBody, Banner::failure},
                                           BodyCase{"LeastWithARewriteFailure", leastBody, Banner::rewriteFailure},
                                           BodyCase{"Default", defaultBody, Banner::none},
                                           BodyCase{"DefaultUnderAFailure", defaultBody, Banner::failure},
                                           BodyCase{"DefaultWithARewriteFailure", defaultBody, Banner::rewriteFailure}),
                         [](const auto &info) { return std::string(info.param.name); });

class FooterLayoutTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(FooterLayoutTable, TheMetaLineShowsWholePartsAndTheCaptionLinesUpWithTheInset)
{
    const BodyCase &c = GetParam();
    AreaFixture f;
    // A long dictation: a time, a duration of over an hour and a word count of four digits.
    QStringList words;
    for (int i = 0; i < 1234; ++i)
        words << QStringLiteral("слово");
    f.openRecord(words.join(QLatin1Char(' ')), 3725);
    raise(f, c.banner);
    f.window.resize(c.body);
    f.settle();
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
}

INSTANTIATE_TEST_SUITE_P(Cases, FooterLayoutTable,
                         ::testing::Values(BodyCase{"Least", leastBody, Banner::none},
                                           BodyCase{"LeastUnderAFailure", leastBody, Banner::failure},
                                           BodyCase{"Default", defaultBody, Banner::none}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::ui
