#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace quorvel::ui {

// Checks for updates through an update framework when the build declares an update feed; otherwise it
// sends the user to the web site's download page. Our builds declare none (QUORVEL_UPDATE_FEED empty):
// updates come with the distribution's packages.
class Updater {
public:
    using OpenUrl = std::function<void(const QUrl &)>;
    // Asks the update framework to check, which shows its own interface.
    using FrameworkCheck = std::function<void()>;

    // `feed` empty: no feed. `framework` is the check of an update framework serving that feed, none when
    // no framework is present. `openUrl` null: the desktop's default browser.
    explicit Updater(QString feed, FrameworkCheck framework = {}, OpenUrl openUrl = {});
    // The build's feed, no framework, the default browser.
    static Updater fromBuild();

    bool hasFeed() const { return !m_feed.isEmpty(); }
    bool hasFramework() const { return bool(m_framework); }
    // With a feed: the framework checks, when there is one. Without: the download page opens.
    void checkForUpdates() const;
    // Only the framework's check, when there is a feed and a framework (the settings' update button and an
    // update-required answer); nothing otherwise.
    void checkThroughFramework() const;

private:
    QString m_feed;
    FrameworkCheck m_framework;
    OpenUrl m_openUrl;
};

} // namespace quorvel::ui
