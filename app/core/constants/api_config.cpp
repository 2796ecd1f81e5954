/*
 * Returns the backend base URL from a non-blank environment override or the built-in production
 * value, with every trailing slash removed.
 */
#include "core/constants/api_config.h"

#include <QtGlobal>

namespace moxil {

QString ApiConfig::baseUrl()
{
    QString url = qEnvironmentVariable(baseUrlVariable).trimmed();
    if (url.isEmpty())
        url = QString::fromLatin1(productionBaseUrl);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace moxil
