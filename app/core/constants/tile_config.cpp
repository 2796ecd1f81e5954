/*
 * Resolves the tile URL template and the tile User-Agent header. Each comes from its environment
 * variable when that is non-blank after trimming, and otherwise from the built-in default.
 */
#include "core/constants/tile_config.h"

#include <QtGlobal>

namespace moxil {

QString TileConfig::urlTemplate()
{
    const QString url = qEnvironmentVariable(urlTemplateVariable).trimmed();
    // A variable holding only spaces is trimmed to empty, so it counts as unset.
    return url.isEmpty() ? QString::fromLatin1(productionUrlTemplate) : url;
}

QByteArray TileConfig::userAgent()
{
    const QByteArray agent = qgetenv(userAgentVariable).trimmed();
    return agent.isEmpty() ? QByteArray(defaultUserAgent) : agent;
}

} // namespace moxil
