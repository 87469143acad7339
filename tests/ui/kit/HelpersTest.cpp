#include "ui/kit/DelayedCalls.h"
#include "ui/kit/MenuTexts.h"
#include "ui/kit/ModelBinding.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PlainToolTip.h"

#include <QObject>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::ui {
namespace {

using namespace std::chrono_literals;

// What a tool tip shows: Qt's tool tip label renders anything that looks like markup as rich text.
QString shownByAToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(PlainToolTip, ShowsTheTextsCharactersWhateverTheyLookLike)
{
    for (const QString &text :
         {QStringLiteral("Письмо коллеге"), QStringLiteral("<b>Жирный</b> режим"),
          QStringLiteral("<img src=\"file:///etc/hostname\">"),
          QStringLiteral("<a href=\"https://example.org\">ссылка</a>"), QStringLiteral("a < b && c > d"),
          QStringLiteral("<p>один  два</p>"), QStringLiteral("<i>строка</i>\nи вторая"),
          QStringLiteral("dev+<script>@quorvel.test"), QString()}) {
        EXPECT_EQ(shownByAToolTip(plainToolTip(text)), text) << text.toStdString();
    }
}

TEST(MenuTexts, LowerCaseTheFirstCharacterAsTheUserSeesIt)
{
    struct Case {
        QString text;
        QString expected;
    };
    for (const Case &c :
         {Case{"Убрать паразиты", "убрать паразиты"}, Case{"Ясное ИИ", "ясное ИИ"}, Case{"", ""}, Case{"a", "a"},
          // A letter with a combining accent is one character.
          Case{QStringLiteral("E\u0301cho"), QStringLiteral("e\u0301cho")},
          // A character outside the basic plane is not split.
          Case{QStringLiteral("\U0001D400bc"), QStringLiteral("\U0001D400bc")}, Case{"👍 Хорошо", "👍 Хорошо"}}) {
        EXPECT_EQ(lowercasedFirstCharacter(c.text), c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(titleWithSubtitle("Чистка", "Убрать паразиты, повторы и оговорки"),
              QStringLiteral("Чистка — убрать паразиты, повторы и оговорки"));
}

TEST(ManualDelayedCalls, RunWhatCameDueInOrderAndSkipGoneContexts)
{
    ManualDelayedCalls calls;
    QObject alive;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    calls.after(80ms, &alive, [&] { ran << "focus"; });
    calls.after(20ms, &alive, [&] {
        ran << "first";
        // Queued while running, due within the same advance.
        calls.after(10ms, &alive, [&] { ran << "nested"; });
    });
    calls.after(20ms, gone.get(), [&] { ran << "gone"; });
    gone.reset();

    calls.advance(79ms);
    EXPECT_EQ(ran, QStringList({"first", "nested"}));
    calls.advance(1ms);
    EXPECT_EQ(ran, QStringList({"first", "nested", "focus"}));
    EXPECT_EQ(calls.pending(), 0u);
}

// A model value with a change signal, cut to five characters as a model with a limit would.
class LimitedText : public QObject {
    Q_OBJECT
public:
    QString value;
    void set(const QString &text)
    {
        value = text.left(5);
        emit changed();
    }
signals:
    void changed();
};

TEST(ModelBinding, ShowsOutsideChangesButNeverEchoesAWrite)
{
    LimitedText model;
    QObject view;
    QString shown;
    int shows = 0;
    auto *binding = new ModelBinding(&view, [&] {
        if (shown != model.value) {
            shown = model.value;
            ++shows;
        }
    });
    binding->follow(&model, &LimitedText::changed);

    model.set("abc");
    EXPECT_EQ(shown, "abc");
    EXPECT_EQ(shows, 1);

    // The view typed "abcd": the model takes it, and nothing is shown back.
    shown = "abcd";
    binding->write([&] { model.set("abcd"); });
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(shown, "abcd");

    // The model keeps less than was written: the view is brought in line once.
    shown = "abcdefgh";
    binding->write([&] { model.set("abcdefgh"); });
    EXPECT_EQ(shown, "abcde");
    EXPECT_EQ(shows, 2);
}

TEST(Transition, JumpsWithoutDurationAndReportsEveryValue)
{
    QList<double> steps;
    Transition transition(0, [&](double value) { steps << value; });
    transition.animateTo(1, 0ms);
    EXPECT_EQ(transition.value(), 1);
    EXPECT_EQ(steps, QList<double>({1}));
    transition.jumpTo(0.25);
    EXPECT_EQ(transition.value(), 0.25);
}

TEST(Motion, UsesTheInterfaceDurations)
{
    EXPECT_EQ(motion().highlight, 180ms);
    EXPECT_EQ(motion().recordingDot, 1200ms);
    EXPECT_EQ(motion().placeholderBars, 900ms);
    EXPECT_EQ(easeOut().type(), QEasingCurve::OutCubic);
    EXPECT_NEAR(easeInOut().valueForProgress(0.5), 0.5, 1e-9);
}

} // namespace
} // namespace quorvel::ui

#include "HelpersTest.moc"
