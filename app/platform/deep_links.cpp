#include "platform/deep_links.h"

namespace moxil {

DeepLinks *DeepLinks::instance()
{
    static DeepLinks *links = new DeepLinks; // lives as long as the process; never destroyed under listeners
    return links;
}

std::optional<QUrl> DeepLinks::parseLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> DeepLinks::linkFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (std::optional<QUrl> link = parseLink(argument))
            return link;
    }
    return std::nullopt;
}

void DeepLinks::setArguments(const QStringList &arguments)
{
    m_initialLink = linkFromArguments(arguments);
}

void DeepLinks::deliver(const QUrl &link)
{
    if (link.isValid() && !link.scheme().isEmpty())
        emit linkReceived(link);
}

} // namespace moxil
