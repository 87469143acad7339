/*
 * Builds the web site and support chat links from the build settings. preferredLocalization picks
 * a shipped localization by comparing only the language part of the user's interface languages.
 * localizedSite turns that choice into a path prefix, and appendingPathComponent joins each page
 * name onto it. Each public link is a function-local static, so it is computed on its first call
 * and the user's languages are read once per process.
 */
#include "core/api/SiteLinks.h"

#include "BuildConfig.h"

#include <QLocale>
#include <QRegularExpression>

namespace quorvel {

namespace {

QString languageOf(const QString &name)
{
    // The language part is everything before the first "-" or "_", lowercased: "ru_RU" gives "ru"
    // and "EN" gives "en".
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return (cut < 0 ? name : name.left(cut)).toLower();
}

} // namespace

QUrl appendingPathComponent(const QUrl &url, const QString &component)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    path += component;
    QUrl result = url;
    result.setPath(path, QUrl::TolerantMode);
    return result;
}

QString preferredLocalization(const QStringList &shipped, const QString &developmentLanguage,
                              const QStringList &userLanguages)
{
    // The user's order decides, not the shipped order: with user languages ["de-DE", "ru-RU"] and
    // shipped ["ru"], "de" finds no match and "ru" returns "ru".
    for (const QString &preferred : userLanguages) {
        const QString language = languageOf(preferred);
        for (const QString &localization : shipped) {
            if (languageOf(localization) == language)
                return localization;
        }
    }
    return developmentLanguage;
}

// The interface is written in Russian only; its texts are their own keys.
QStringList shippedLocalizations()
{
    return {QStringLiteral("ru")};
}

QString developmentLocalization()
{
    return QStringLiteral("ru");
}

QUrl localizedSite(const QUrl &origin, const QString &localization)
{
    if (localization == u"ru")
        return appendingPathComponent(origin, QStringLiteral("ru"));
    return origin;
}

QUrl siteURL()
{
    static const QUrl url(QString::fromUtf8(build::siteOrigin));
    return url;
}

QUrl localizedSiteURL()
{
    static const QUrl url = localizedSite(
        siteURL(), preferredLocalization(shippedLocalizations(), developmentLocalization(), QLocale().uiLanguages()));
    return url;
}

QUrl accountPageURL()
{
    static const QUrl url = appendingPathComponent(localizedSiteURL(), QStringLiteral("account"));
    return url;
}

QUrl registerPageURL()
{
    static const QUrl url = appendingPathComponent(localizedSiteURL(), QStringLiteral("register"));
    return url;
}

QUrl resetPasswordPageURL()
{
    static const QUrl url = appendingPathComponent(localizedSiteURL(), QStringLiteral("reset-password"));
    return url;
}

QUrl downloadPageURL()
{
    static const QUrl url = appendingPathComponent(localizedSiteURL(), QStringLiteral("download"));
    return url;
}

QUrl supportChatURL()
{
    static const QUrl url(QString::fromUtf8(build::supportChatURL));
    return url;
}

} // namespace quorvel
