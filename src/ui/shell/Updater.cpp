/*
 * Routes the update check: a non-empty feed goes to the framework callback, if one is set; an
 * empty feed opens the download page instead.
 */
#include "ui/shell/Updater.h"

#include "BuildConfig.h"
#include "core/api/SiteLinks.h"

#include <QDesktopServices>

namespace quorvel::ui {

Updater::Updater(QString feed, FrameworkCheck framework, OpenUrl openUrl)
    : m_feed(std::move(feed)), m_framework(std::move(framework)), m_openUrl(std::move(openUrl))
{
    // A null opener falls back to the desktop's default, so m_openUrl is never empty when called.
    if (!m_openUrl)
        m_openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

Updater Updater::fromBuild()
{
    return Updater(QString::fromUtf8(build::updateFeed));
}

void Updater::checkForUpdates() const
{
    if (hasFeed()) {
        checkThroughFramework();
        return;
    }
    m_openUrl(downloadPageURL());
}

void Updater::checkThroughFramework() const
{
    if (hasFeed() && m_framework)
        m_framework();
}

} // namespace quorvel::ui
