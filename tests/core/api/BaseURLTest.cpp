/*
 * Checks how baseURLFrom chooses between a development override and the built-in address.
 */
#include "core/api/QuorvelAPI.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(BaseURL, DevelopmentOverrideIsTakenOnlyWhenItIsAnHttpAddress)
{
    // From the rows, an empty, non-http or unparsable override yields the built-in address, while
    // accepted http and https overrides gain a final slash.
    const char *built = "https://api.quorvel.app/";
    const struct {
        const char *override;
        const char *expected;
    } cases[] = {
        {"", "https://api.quorvel.app/"},
        {"http://127.0.0.1:4567/", "http://127.0.0.1:4567/"},
        // Without the final slash the endpoints would replace the last path component.
        {"http://127.0.0.1:4567", "http://127.0.0.1:4567/"},
        {"https://staging.example/api", "https://staging.example/api/"},
        {"file:///etc/passwd", "https://api.quorvel.app/"},
        {"javascript:alert(1)", "https://api.quorvel.app/"},
        {"http://", "https://api.quorvel.app/"},
        {"not a url at all", "https://api.quorvel.app/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.override);
        EXPECT_EQ(QuorvelAPI::baseURLFrom(QString::fromUtf8(c.override), built).toString().toStdString(), c.expected);
    }
}

} // namespace
} // namespace quorvel
