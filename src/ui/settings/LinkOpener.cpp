/*
 * The desktop opener checks every address with isWebAddress before passing it to QDesktopServices.
 * system() returns one shared static instance.
 */
#include "ui/settings/LinkOpener.h"

#include <QDesktopServices>

namespace quorvel::ui {

namespace {

class DesktopLinkOpener final : public LinkOpener {
public:
    bool open(const QUrl &url) override
    {
        if (!isWebAddress(url))
            return false;
        return QDesktopServices::openUrl(url);
    }
};

} // namespace

bool LinkOpener::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS" also passes. An http address without a host
    // fails.
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

LinkOpener &LinkOpener::system()
{
    static DesktopLinkOpener opener;
    return opener;
}

} // namespace quorvel::ui
