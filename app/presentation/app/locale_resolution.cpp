#include "presentation/app/locale_resolution.h"

#include <unicode/locid.h>

namespace moxil {

QString canonicalLanguage(const QString &localeName)
{
    // ICU's canonical form applies the language aliases of CLDR, which carry the IANA registry's
    // deprecated-subtag replacements.
    const icu::Locale locale = icu::Locale::createCanonical(localeName.toUtf8().constData());
    if (locale.isBogus())
        return {};
    return QString::fromLatin1(locale.getLanguage());
}

QString resolveLocale(const std::optional<QString> &requested, const QStringList &supported)
{
    const QString english = QStringLiteral("en");
    if (!requested || requested->isEmpty())
        return english;
    const QString wanted = canonicalLanguage(*requested);
    if (wanted.isEmpty())
        return english;
    for (const QString &code : supported) {
        if (canonicalLanguage(code) == wanted)
            return code;
    }
    return english;
}

} // namespace moxil
