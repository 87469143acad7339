/*
 * Tests URL building for the product site and the API: joining path components, picking the site
 * localization from the user's languages, page URLs derived from build::siteOrigin, and the
 * endpoint, transcribe-socket and version values that QuorvelAPI derives from its base URL and the
 * build configuration.
 */
#include "core/api/SiteLinks.h"
#include "BuildConfig.h"
#include "core/api/QuorvelAPI.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// With or without a trailing slash on the base, exactly one slash separates it from the new
// component, and an existing path segment is kept.
TEST(SiteLinksTest, PathComponentsAreAppendedAfterOneSlash)
{
    const std::pair<const char *, const char *> table[] = {
        {"https://quorvel.app", "https://quorvel.app/ru"},
        {"https://quorvel.app/", "https://quorvel.app/ru"},
        {"https://quorvel.app/site", "https://quorvel.app/site/ru"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/ru"},
    };
    for (const auto &[base, expected] : table)
        EXPECT_EQ(appendingPathComponent(QUrl(base), QStringLiteral("ru")).toString(), QString(expected)) << base;
}

TEST(SiteLinksTest, TheLocalizationIsTheFirstUserLanguageTheApplicationShips)
{
    struct Row {
        QStringList shipped;
        QString development;
        QStringList user;
        QString expected;
    };
    // A user language matches a shipped one by its language part ("ru-RU" and "ru_RU" both give
    // "ru"). The first match in the user's order wins, so {"en-GB", "ru"} gives "en". With no
    // match, the development localization is used, so {"de"} gives "en".
    const Row table[] = {
        // The application as it ships: Russian whatever the user prefers.
        {{"ru"}, "ru", {"en-US", "en"}, "ru"},       {{"ru"}, "ru", {}, "ru"},
        {{"en", "ru"}, "en", {"ru-RU", "en"}, "ru"}, {{"en", "ru"}, "en", {"de-DE", "ru_RU"}, "ru"},
        {{"en", "ru"}, "en", {"en-GB", "ru"}, "en"}, {{"en", "ru"}, "en", {"de"}, "en"},
    };
    for (const Row &row : table) {
        EXPECT_EQ(preferredLocalization(row.shipped, row.development, row.user), row.expected)
            << row.user.join(u',').toStdString();
    }
    // The application as built ships Russian, so even an English-only user gets "ru".
    EXPECT_EQ(preferredLocalization(shippedLocalizations(), developmentLocalization(), {QStringLiteral("en-US")}),
              QStringLiteral("ru"));
}

TEST(SiteLinksTest, PagesLieUnderRuOnlyForTheRussianLocalization)
{
    const QUrl origin(QStringLiteral("https://quorvel.app"));
    // Only "ru" adds a /ru segment; any other localization returns the origin unchanged.
    EXPECT_EQ(localizedSite(origin, QStringLiteral("ru")).toString(), QStringLiteral("https://quorvel.app/ru"));
    EXPECT_EQ(localizedSite(origin, QStringLiteral("en")), origin);

    // The application ships Russian only, so its pages are always the Russian ones.
    QString site = QString::fromUtf8(build::siteOrigin);
    // Trailing slashes are stripped so the expected page URLs have exactly one slash before "/ru".
    // siteURL itself is compared with the unstripped origin.
    while (site.endsWith(u'/'))
        site.chop(1);
    EXPECT_EQ(siteURL(), QUrl(QString::fromUtf8(build::siteOrigin)));
    EXPECT_EQ(localizedSiteURL().toString(), site + QStringLiteral("/ru"));
    EXPECT_EQ(accountPageURL().toString(), site + QStringLiteral("/ru/account"));
    EXPECT_EQ(registerPageURL().toString(), site + QStringLiteral("/ru/register"));
    EXPECT_EQ(resetPasswordPageURL().toString(), site + QStringLiteral("/ru/reset-password"));
    EXPECT_EQ(downloadPageURL().toString(), site + QStringLiteral("/ru/download"));
    EXPECT_EQ(supportChatURL(), QUrl(QString::fromUtf8(build::supportChatURL)));
}

TEST(QuorvelAPIUrlTest, TheTranscribeSocketFollowsTheBaseScheme)
{
    // Only http maps to ws; https and any other scheme, ftp included, map to wss. Host, port and
    // base path are kept, and the socket path is appended after the base path.
    const std::pair<const char *, const char *> table[] = {
        {"https://api.quorvel.app/", "wss://api.quorvel.app/api/v1/transcribe"},
        {"https://api.quorvel.app", "wss://api.quorvel.app/api/v1/transcribe"},
        {"https://api.quorvel.app:8443/", "wss://api.quorvel.app:8443/api/v1/transcribe"},
        {"http://127.0.0.1:5080/", "ws://127.0.0.1:5080/api/v1/transcribe"},
        {"http://localhost/backend/", "ws://localhost/backend/api/v1/transcribe"},
        {"ftp://example.org/", "wss://example.org/api/v1/transcribe"},
    };
    for (const auto &[base, expected] : table) {
        // No network object is passed; computing URLs must work without one.
        const QuorvelAPI api(nullptr, QuorvelAPI::Options{QUrl(base)});
        EXPECT_EQ(api.transcribeURL().toString(), QString(expected)) << base;
    }
}

TEST(QuorvelAPIUrlTest, EndpointsLieUnderTheBase)
{
    const QuorvelAPI api(nullptr, QuorvelAPI::Options{QUrl("https://api.quorvel.app/")});
    EXPECT_EQ(api.endpointURL(QStringLiteral("api/v1/app/status")).toString(),
              QStringLiteral("https://api.quorvel.app/api/v1/app/status"));
    // A default-constructed client uses build::apiBaseURL as its base.
    EXPECT_EQ(QuorvelAPI().baseURL(), QUrl(QString::fromUtf8(build::apiBaseURL)));
}

TEST(QuorvelAPIUrlTest, AMissingVersionIsSentAsZero)
{
    // An empty build version becomes "0", so the version header is never empty; any other version
    // passes through unchanged.
    EXPECT_EQ(QuorvelAPI::appVersionFrom(""), QStringLiteral("0"));
    EXPECT_EQ(QuorvelAPI::appVersionFrom("1.4.2"), QStringLiteral("1.4.2"));
    EXPECT_EQ(QuorvelAPI::appVersion(), QuorvelAPI::appVersionFrom(build::shortVersion));
}

} // namespace
} // namespace quorvel
