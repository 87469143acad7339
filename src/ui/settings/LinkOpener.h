#pragma once

#include <QUrl>

namespace quorvel::ui {

// Opens a web address from the settings in the user's default browser (or the program the desktop
// gives http and https links to). Only http and https addresses are opened: a link that came from
// the server must never start a local file or a custom handler. Tests pass their own.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the address is not http or https, or the desktop could not open it.
    virtual bool open(const QUrl &url) = 0;

    // Whether `url` may be opened: a valid http or https address with a host.
    static bool isWebAddress(const QUrl &url);

    // The desktop's opener (QDesktopServices), restricted to web addresses.
    static LinkOpener &system();
};

} // namespace quorvel::ui
