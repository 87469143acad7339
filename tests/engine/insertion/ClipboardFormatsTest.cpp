/*
 * Checks how ClipboardPasteboard::mimeDataFor turns pasteboard items into the QMimeData that is
 * written back to the clipboard, and how itemsOf reads items out of it again. Each parameterized
 * case lists the formats as read from another program and the format and bytes pairs the mime data
 * must then serve, in order; a separate test covers several items and a null source.
 */
#include "engine/insertion/ClipboardPasteboard.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Formats = QList<std::pair<QString, QByteArray>>;

// One case: the name gtest prints, the formats as read, and the pairs expected back in the order
// formats() lists them.
struct FormatsCase {
    const char *name;
    Formats read;
    Formats served;
};

void PrintTo(const FormatsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClipboardFormatsTest : public ::testing::TestWithParam<FormatsCase> {};

// What another program offered, written back: Qt serves X11's text targets from "text/plain".
TEST_P(ClipboardFormatsTest, WritesWhatQtServesAsTheSameTargets)
{
    const auto data = ClipboardPasteboard::mimeDataFor({PasteboardItem{GetParam().read}});
    Formats served;
    for (const QString &format : data->formats())
        served.append({format, data->data(format)});
    // The lists are compared in order: in the first case TEXT and STRING are dropped, and the
    // UTF8_STRING bytes are served as text/plain after text/html.
    EXPECT_EQ(served, GetParam().served);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardFormatsTest,
    ::testing::Values(FormatsCase{"utf8_target_becomes_plain_text",
                                  {{"TEXT", "?"}, {"UTF8_STRING", "Ёж"}, {"STRING", "?"}, {"text/html", "<b>Ёж</b>"}},
                                  {{"text/html", "<b>Ёж</b>"}, {"text/plain", "Ёж"}}},
                      FormatsCase{"plain_text_wins_over_the_targets",
                                  {{"text/plain", "plain"}, {"UTF8_STRING", "utf8"}},
                                  {{"text/plain", "plain"}}},
                      FormatsCase{"latin1_string_alone", {{"STRING", QByteArray("caf\xe9")}}, {{"text/plain", "café"}}},
                      FormatsCase{
                          "bytes_kept_exactly",
                          {{"application/x-thing", QByteArray("\0\1\2", 3)}, {"org.nspasteboard.TransientType", ""}},
                          {{"application/x-thing", QByteArray("\0\1\2", 3)}, {"org.nspasteboard.TransientType", ""}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The first item's text/plain wins; the second item adds only image/png, so one item with two
// formats is read back, and a null source gives no items.
TEST(ClipboardFormatsTest, LaterItemsAddOnlyNewFormats)
{
    const auto data = ClipboardPasteboard::mimeDataFor(
        {PasteboardItem{{{"text/plain", "first"}}}, PasteboardItem{{{"text/plain", "second"}, {"image/png", "png"}}}});
    EXPECT_EQ(data->data("text/plain"), QByteArray("first"));
    EXPECT_EQ(data->data("image/png"), QByteArray("png"));
    EXPECT_EQ(ClipboardPasteboard::itemsOf(data.get()).value(0).formats.size(), 2);
    EXPECT_TRUE(ClipboardPasteboard::itemsOf(nullptr).isEmpty());
}

} // namespace
} // namespace quorvel
