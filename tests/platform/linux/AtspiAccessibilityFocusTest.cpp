#include "platform/linux/AtspiAccessibilityFocus.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The tracker starts listening on the turn after its construction; one replaced at once (an
// environment installed again) must not start on freed memory then. AddressSanitizer or a crash
// tells the fault.
TEST(AtspiAccessibilityFocusTest, TrackerDestroyedBeforeItStartsNeverStarts)
{
    for (int i = 0; i < 3; ++i) {
        auto tracker = std::make_unique<linux_desktop::AtspiAccessibilityFocus>();
        tracker.reset();
    }
    drainEvents();

    // One that lives on still starts and answers; no element is known to have the focus here.
    linux_desktop::AtspiAccessibilityFocus kept;
    drainEvents();
    std::optional<std::optional<FocusedElement>> answer;
    QCoro::Task<std::optional<FocusedElement>> asking = kept.focusedElement();
    asking.then([&](std::optional<FocusedElement> element) { answer = element; });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}

} // namespace
} // namespace quorvel::test
