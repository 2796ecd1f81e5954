#pragma once

// Opens an address with the system's default application: the browser for web addresses, the mail and
// telephone handlers, the default action for a local file. Tests replace the system call with their own.

#include <QUrl>

#include <functional>

namespace moxil {

class UrlLauncher {
public:
    UrlLauncher() = delete;

    // Whether the address is of a kind the system can be asked to open: http(s), mailto, tel, or a local
    // file that exists. Other schemes (javascript:, data:, custom ones) are refused.
    static bool canLaunch(const QUrl &url);
    // Opens the address; false when it cannot be launched or the system refused.
    static bool launch(const QUrl &url);

    // Replaces the system call (QDesktopServices::openUrl); an empty handler restores it.
    using Handler = std::function<bool(const QUrl &url)>;
    static void setHandler(Handler handler);
};

} // namespace moxil
