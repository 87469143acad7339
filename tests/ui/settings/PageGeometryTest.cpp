// Every settings page at the settings' narrowest and default sizes, filled with the longest content the
// program allows: nothing reaches past the page's visible width, no two texts overlap, every text is
// shown whole, elided or wrapped (never clipped), and no page scrolls past its end.
#include "SettingsFixture.h"

#include "core/hotkeys/HotKeyCenter.h"
#include "hotkeys/FakeHotKeyBackend.h"
#include "platform/LoginItemService.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/settings/AccountTopic.h"
#include "ui/settings/DictationTopic.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/InstructionCounter.h"
#include "ui/settings/MicrophoneTopic.h"
#include "ui/settings/ModeEditor.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/ModesTopic.h"
#include "ui/settings/ProgramTopic.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::ui;

namespace {

// The settings' right column beside the topic column (188 + 1) under the header (40 + 1).
constexpr int topicColumn = 189;
// Together with topicColumn it is subtracted from a panel size to get the page's column: 569x260
// gives 380x219, 640x480 gives 451x439.
constexpr int pageTop = 41;

// The name becomes part of each generated test name.
struct PanelSize {
    const char *name;
    int width;
    int height;
};
// The settings' minimum and default panel sizes.
constexpr PanelSize sizes[] = {{"minimum", 569, 260}, {"default", 640, 480}};

// The longest content: names at the 24-character limit, an e-mail of 40 characters, a device name as
// long as PulseAudio's descriptions get.
const QString longName = QStringLiteral("Деловое письмо партнёрам");
const QString longEmail = QStringLiteral("konstantin.konstantinopolsky@example.org");
const QString longDevice = QStringLiteral("Встроенное аудио Аналоговый стерео — микрофон гарнитуры USB Plantronics");

// Reports launch at login as off and accepts every change, so the program page needs no system
// service.
class NoLoginItem final : public LoginItemService {
public:
    std::optional<LaunchAtLoginError> setEnabled(bool) override { return std::nullopt; }
    bool isEnabled() const override { return false; }
};

// What a page needs beside the fixture: the hot-key center of the dictation page.
struct PageWorld {
    // The fixture is built signed in or out as the case asks, and is given the long e-mail.
    explicit PageWorld(bool signedIn) : f(signedIn, longEmail) {}
    SettingsFixture f;
    // Declared before center, so it already exists when center is initialised with it; both share
    // ownership of the backend.
    std::shared_ptr<FakeHotKeyBackend> backend = std::make_shared<FakeHotKeyBackend>();
    HotKeyCenter center{backend};
};

struct PageCase {
    const char *name;
    bool signedIn;
    // Builds the page inside the world and returns it unparented; the test then adds it to a
    // layout, which parents it to the column.
    std::function<QWidget *(PageWorld &)> make;
};

// Fills all five custom slots with 24-character names: the first 23 characters of longName plus a
// distinct digit, so names differ yet reach the limit.
void fiveLongModes(SettingsFixture &f)
{
    for (int i = 0; i < 5; ++i)
        f.addMode(longName.left(23) + QString::number(i),
                  QStringLiteral("Перепиши как короткое вежливое письмо партнёрам, на «вы», без лишних слов."));
}

const PageCase pages[] = {
    {"AccountSignedOut", false,
     [](PageWorld &w) { return new AccountTopic(*w.f.account, *w.f.controller, w.f.state); }},
    {"AccountSignedIn", true, [](PageWorld &w) { return new AccountTopic(*w.f.account, *w.f.controller, w.f.state); }},
    {"DictationAllowed", true,
     [](PageWorld &w) { return new DictationTopic(w.f.settings, w.f.state, w.center, w.f.calls); }},
    {"DictationNotAllowed", true,
     [](PageWorld &w) {
         // Trust is withdrawn and the state refreshed before the page is built, so the page starts
         // in its not-allowed form.
         w.f.trusted = false;
         w.f.state.refreshTrust();
         return new DictationTopic(w.f.settings, w.f.state, w.center, w.f.calls);
     }},
    {"ModesFiveLong", true,
     [](PageWorld &w) {
         fiveLongModes(w.f);
         return new ModesTopic(*w.f.controller, w.f.state);
     }},
    {"ModeEditorDeleteQuestion", true,
     [](PageWorld &w) {
         fiveLongModes(w.f);
         // Edits the last of the five modes and presses delete, so the check measures the page
         // with its delete question showing.
         auto *editor = new ModeEditor(*w.f.controller, w.f.state, w.f.settings.customModes().last().id, w.f.calls);
         editor->deleteButton()->click();
         return editor;
     }},
    {"MicrophoneLongDevice", true,
     [](PageWorld &w) {
         // The stored choice is the one listed device, which is not built in, so the menu title
         // shows the long device name.
         w.f.settings.setMicrophoneUID(QStringLiteral("usb-headset"));
         return new MicrophoneTopic(
             w.f.settings, MicrophoneTopic::DeviceSource::fixed({{QStringLiteral("usb-headset"), longDevice, false}}));
     }},
    {"ProgramWithUpdates", true,
     [](PageWorld &w) { return new ProgramTopic(w.f.settings, w.f.state, std::make_shared<NoLoginItem>(), true); }},
};

// Labels count only when they have text; buttons, line edits, menu buttons, mode keys and
// instruction counters count in any case.
bool showsText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const SettingsMenuButton *>(widget) || qobject_cast<const ModeKey *>(widget) ||
           qobject_cast<const InstructionCounter *>(widget);
}

// Widgets with direct child widgets are treated as containers: their own rectangle stays out of
// the text checks and their children are checked instead.
bool hasChildWidgets(const QWidget *widget)
{
    return !widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Class name plus up to 40 characters of the label or button text, so a fault message points to
// the widget.
QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40));
}

// A text shown whole, elided or wrapped fits its widget; one that is clipped does not.
bool textFits(const QWidget *widget)
{
    // A wrapping label fits when the height it needs at its width is no more than it has. A
    // single-line label fits when its widest line is within the contents width plus one pixel of
    // slack.
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        double widest = 0;
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            widest = std::max<double>(widest, label->fontMetrics().horizontalAdvance(line));
        return widest <= label->contentsRect().width() + 1;
    }
    if (qobject_cast<const QLineEdit *>(widget))
        return true; // scrolls its text
    if (qobject_cast<const SettingsMenuButton *>(widget))
        return widget->width() >= widget->minimumSizeHint().width(); // elides its title
    // Any other widget must be at least its size hint in both directions.
    return widget->width() >= widget->sizeHint().width() && widget->height() >= widget->sizeHint().height();
}

// Collects one message per fault, so a failing case lists them all; an empty list means the page
// passes.
QStringList layoutFaults(TopicScroll *scroll)
{
    QStringList faults;
    QWidget *page = scroll->content();
    // The viewport width, not the page width, so space taken by a vertical scroll bar counts as
    // outside.
    const int visibleWidth = scroll->viewport()->width();
    QList<QWidget *> texts;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        // Skips hidden widgets and those without width yet, which would otherwise be reported as
        // clipped.
        if (!widget->isVisibleTo(page) || widget->width() <= 0)
            continue;
        // In viewport coordinates; right() is left plus width minus one, so a widget ending
        // exactly at the viewport's edge passes.
        const QRect inView(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        if (inView.left() < 0 || inView.right() >= visibleWidth)
            faults << QStringLiteral("%1 spans %2..%3 of %4")
                          .arg(describe(widget))
                          .arg(inView.left())
                          .arg(inView.right())
                          .arg(visibleWidth);
        // Only leaf text widgets enter the overlap list, since a container would always overlap
        // its own children.
        if (showsText(widget) && !hasChildWidgets(widget)) {
            texts << widget;
            if (!textFits(widget))
                faults << QStringLiteral("%1 is clipped in %2x%3")
                              .arg(describe(widget))
                              .arg(widget->width())
                              .arg(widget->height());
        }
    }
    // A label with room beside its control for its whole text stays on one line.
    for (const SettingsRow *row : page->findChildren<SettingsRow *>()) {
        if (!row->isVisibleTo(page))
            continue;
        const QLabel *label = row->label();
        // Width of the label's text on a single line.
        const int oneLine = label->fontMetrics().boundingRect(label->text()).width();
        // Room beside the control, less the row's minimum gap and six more pixels.
        const int room = row->width() - row->control()->width() - SettingsRow::minimumGap - 6;
        // The one-line height comes from heightForWidth at the largest width; a taller label with
        // more than four pixels to spare wrapped without need.
        if (room > oneLine + 4 && label->height() > label->heightForWidth(QWIDGETSIZE_MAX))
            faults << QStringLiteral("%1 wraps with room to spare").arg(describe(label));
    }
    // Each pair is compared once in page coordinates, so n text widgets give n(n-1)/2 checks.
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRect a(texts[i]->mapTo(page, QPoint(0, 0)), texts[i]->size());
            const QRect b(texts[j]->mapTo(page, QPoint(0, 0)), texts[j]->size());
            if (a.intersects(b))
                faults << QStringLiteral("%1 overlaps %2").arg(describe(texts[i]), describe(texts[j]));
        }
    // Scrolled to its end, the page shows its last block and its bottom padding, and nothing more.
    QScrollBar *bar = scroll->verticalScrollBar();
    // Checked only when the page scrolls: the lowest visible section's bottom plus the layout's
    // bottom margin should be where the page ends.
    if (bar->maximum() > 0) {
        int lastBottom = 0;
        for (const SettingsSection *section : page->findChildren<SettingsSection *>())
            if (section->isVisibleTo(page))
                lastBottom = std::max(lastBottom, section->mapTo(page, QPoint(0, section->height())).y());
        // Blank is the height left below that; for example, a page 900 high whose last section
        // ends at 860 with a bottom margin of 16 leaves 24, which is reported.
        const int blank = page->height() - lastBottom - page->layout()->contentsMargins().bottom();
        if (blank > 1)
            faults << QStringLiteral("scrolls %1 px past its end").arg(blank);
    }
    // Also a fault when the scroll value exceeds its maximum, or when the page's bottom sits above
    // the viewport's bottom and leaves empty space beneath.
    if (bar->value() > bar->maximum() || page->y() + page->height() < scroll->viewport()->height())
        faults << QStringLiteral("the page's end stands above the bottom of the visible area");
    return faults;
}

struct GeometryCase {
    PageCase page;
    PanelSize size;
};

class PageGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Some pages are a TopicScroll themselves; others hold one among their children.
TopicScroll *scrollOf(QWidget *page)
{
    if (auto *scroll = qobject_cast<TopicScroll *>(page))
        return scroll;
    return page->findChild<TopicScroll *>();
}

TEST_P(PageGeometry, FitsItsColumnAndEndsWhereItsContentEnds)
{
    const GeometryCase &c = GetParam();
    PageWorld world(c.page.signedIn);
    QWidget column;
    // The column holds only the page and has no margins, so the page gets the column's whole size.
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *page = c.page.make(world);
    layout->addWidget(page);
    // The panel minus the topic column and header; the default size gives a 451x439 column.
    column.resize(c.size.width - topicColumn, c.size.height - pageTop);
    column.show();
    drainEvents();
    TopicScroll *scroll = scrollOf(page);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(layoutFaults(scroll).join(QLatin1Char('\n')).toStdString(), "");

    // Scrolled to its end, then enlarged: the page never shows blank space below its end with its top
    // hidden.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Enlarged by 60x220 after scrolling to the end, so the scroll range shrinks under a position
    // that was at its maximum.
    column.resize(column.width() + 60, column.height() + 220);
    drainEvents();
    EXPECT_EQ(layoutFaults(scroll).join(QLatin1Char('\n')).toStdString(), "") << "after enlarging";
    // When everything fits after enlarging, the page must have scrolled back to the top.
    if (scroll->content()->height() <= scroll->viewport()->height()) {
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    }
}

// Every page at every panel size: eight pages by two sizes give sixteen cases.
std::vector<GeometryCase> geometryCases()
{
    std::vector<GeometryCase> cases;
    for (const PageCase &page : pages)
        for (const PanelSize &size : sizes)
            cases.push_back({page, size});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageGeometry, ::testing::ValuesIn(geometryCases()),
                         [](const ::testing::TestParamInfo<GeometryCase> &info) {
                             // Test names join the page and size names, such as
                             // ModesFiveLong_minimum, so both names must use only characters
                             // allowed in test names.
                             return std::string(info.param.page.name) + "_" + info.param.size.name;
                         });

} // namespace
