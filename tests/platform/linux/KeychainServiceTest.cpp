/*
 * Checks that keychainServiceFor keeps an identifier ending in exactly ".dev", in lower case, as
 * its own service, and maps every other one to "app.quorvel.mac", including an empty one and ones
 * ending in ".develop" or ".DEV".
 */
#include "platform/linux/KeychainTokenStorage.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(KeychainTokenStorage, ADevelopmentBuildKeepsItsOwnService)
{
    const struct {
        const char *bundleIdentifier;
        const char *service;
    } cases[] = {
        {"app.quorvel.mac.dev", "app.quorvel.mac.dev"}, {"org.example.quorvel.dev", "org.example.quorvel.dev"},
        {"app.quorvel.mac", "app.quorvel.mac"},         {"app.quorvel.mac.develop", "app.quorvel.mac"},
        {"app.quorvel.mac.DEV", "app.quorvel.mac"},     {"", "app.quorvel.mac"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeychainTokenStorage::keychainServiceFor(QString::fromUtf8(c.bundleIdentifier)),
                  QString::fromUtf8(c.service))
            << c.bundleIdentifier;
}
