/*
 * Checks that weakCallback holds its target weakly, whether a QObject or a shared_ptr. A call
 * after the target is gone runs nothing and returns a default value.
 */
#include "base/WeakCallback.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {
struct Counter : QObject {
    int calls = 0;
    int add(int n) { return calls += n; }
};
} // namespace

TEST(WeakCallback, CallsItsTargetOnlyWhileItLives)
{
    auto *counter = new Counter;
    auto callback = weakCallback(counter, [](Counter *c, int n) { return c->add(n); });
    // The Counter's running total shows through the callback: 2, then 2 + 3 = 5.
    EXPECT_EQ(callback(2), 2);
    EXPECT_EQ(callback(3), 5);
    delete counter;
    EXPECT_EQ(callback(4), 0); // gone: nothing runs, a default result
}

TEST(WeakCallback, DoesNotKeepASharedTargetAlive)
{
    auto target = std::make_shared<int>(0);
    auto callback = weakCallback(target, [](int *value) { ++*value; });
    callback();
    EXPECT_EQ(*target, 1);
    std::weak_ptr<int> watch = target;
    target.reset();
    EXPECT_TRUE(watch.expired());
    callback(); // must not touch freed memory (the sanitizer run checks)
}
