/*
 * Opens a URL only after canLaunch accepts it. An installed handler takes the place of
 * QDesktopServices; an empty one leaves the desktop to open it.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace moxil {

namespace {

UrlLauncher::Handler &handler()
{
    static UrlLauncher::Handler current;
    return current;
}

} // namespace

bool UrlLauncher::canLaunch(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // Web URLs need a host, mailto and tel a non-empty path, and local files must exist. Any other
    // scheme is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return !url.path().isEmpty();
    if (url.isLocalFile())
        return QFileInfo::exists(url.toLocalFile());
    return false;
}

bool UrlLauncher::launch(const QUrl &url)
{
    if (!canLaunch(url))
        return false;
    // An empty std::function handler falls through to the desktop.
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

} // namespace moxil
