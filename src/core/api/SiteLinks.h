#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace quorvel {

// Links to the web site and the support chat, each made once per process from the build settings.
// A change of the user's languages during a run is not seen.
QUrl siteURL();
// siteURL with "ru" appended when the localization chosen for the user is Russian.
QUrl localizedSiteURL();
QUrl accountPageURL();       // localizedSiteURL + "account"
QUrl registerPageURL();      // localizedSiteURL + "register"
QUrl resetPasswordPageURL(); // localizedSiteURL + "reset-password"
QUrl downloadPageURL();      // localizedSiteURL + "download"
QUrl supportChatURL();       // the build setting, not localized

// The pieces the links are made of, for tests and for other origins.

// The URL with one path component appended after a "/" ("https://a.b" + "ru" -> "https://a.b/ru";
// "https://a.b/x/" + "api/v1" -> "https://a.b/x/api/v1"). The component is taken as written.
QUrl appendingPathComponent(const QUrl &url, const QString &component);

// The localization the application shows for a user who prefers these languages (BCP 47 names, most
// preferred first): the first of them whose language is one the application ships, else the
// application's own language. Only the language part is compared ("ru-RU" matches "ru").
QString preferredLocalization(const QStringList &shipped, const QString &developmentLanguage,
                              const QStringList &userLanguages);
// The localizations the application ships and its development language.
QStringList shippedLocalizations();
QString developmentLocalization();

// The site under the localized path: origin + "ru" when the localization is "ru", else the origin.
QUrl localizedSite(const QUrl &origin, const QString &localization);

} // namespace quorvel
