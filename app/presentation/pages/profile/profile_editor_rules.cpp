/*
 * Pure helpers behind the profile editor: they check the name and bio against fixed limits, turn a
 * language code into its own name, order the selectable codes, map server refusals of a username
 * to catalogue texts and strip typed usernames to allowed characters. The only state is two
 * function-local static tables, each built on first use and then shared.
 */
#include "presentation/pages/profile/profile_editor_rules.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/profile/page_parts.h"

#include <QHash>

#include <algorithm>

namespace moxil {

namespace {
// Built once on the first call; a code that is not a key here is shown as the code itself by
// languageName.
const QHash<QString, QString> &names()
{
    static const QHash<QString, QString> table = {
        { "en", "English" },
        { "ru", "Русский" },
        { "zh", "中文" },
        { "es", "Español" },
        { "fr", "Français" },
        { "de", "Deutsch" },
        { "tr", "Türkçe" },
        { "uz", "O'zbek" },
        { "it", "Italiano" },
        { "el", "Ελληνικά" },
        { "pt", "Português" },
        { "ar", "العربية" },
        { "fa", "فارسی" },
        { "he", "עברית" },
        { "ja", "日本語" },
        { "th", "ภาษาไทย" },
        { "vi", "Tiếng Việt" },
        { "id", "Bahasa Indonesia" },
        { "ms", "Bahasa Melayu" },
        { "hi", "हिन्दी" },
        { "pl", "Polski" },
        { "fi", "Suomi" },
        { "da", "Dansk" },
        { "nl", "Nederlands" },
        { "no", "Norsk" },
    };
    return table;
}
} // namespace

std::optional<QString> checkProfileName(const QString &name, const AppLocalizations &t)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return t.nameRequired();
    // Length is counted in UTF-16 code units after trimming: "  a  " trims to "a", size 1, and
    // gives nameTooShort, while a name of only spaces gives nameRequired.
    if (trimmed.size() < 2)
        return t.nameTooShort();
    return std::nullopt;
}

std::optional<QString> checkProfileBio(const QString &bio, const AppLocalizations &t)
{
    // The bio is not trimmed, so surrounding spaces count toward kMaxBioLength; 500 units pass and
    // 501 fail.
    if (bio.size() > kMaxBioLength)
        return t.bioTooLong();
    return std::nullopt;
}

QString languageName(const QString &code)
{
    return names().value(code, code);
}

QStringList profileLanguageCodes()
{
    static const QStringList supported
        = QStringLiteral("en ru zh es fr de tr uz it el pt ar fa he ja th vi id ms hi pl fi da nl no")
              .split(QLatin1Char(' '));
    // "ru" and "en" are held out so they lead in that order; the rest are sorted by their
    // displayed names, so "Bahasa Indonesia" comes before "Bahasa Melayu" and uppercase Latin
    // sorts before lowercase.
    QStringList rest;
    for (const QString &code : supported) {
        if (code != QLatin1String("ru") && code != QLatin1String("en"))
            rest << code;
    }
    // Compared as UTF-16 code units, as plain text.
    std::sort(rest.begin(), rest.end(), [](const QString &a, const QString &b) {
        return QString::compare(languageName(a), languageName(b), Qt::CaseSensitive) < 0;
    });
    return QStringList { QStringLiteral("ru"), QStringLiteral("en") } + rest;
}

QString usernameRefusalMessage(const QString &failure, const AppLocalizations &t)
{
    // Phrases are matched in lowercased text after the prefix is removed, so the server's casing
    // does not matter; the first match wins and anything unmatched is shown as received.
    const QString text = withoutExceptionPrefix(failure);
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("already taken")))
        return t.usernameTaken();
    if (lower.contains(QLatin1String("reserved and cannot")))
        return t.usernameReservedFormat();
    if (lower.contains(QLatin1String("username may only contain")))
        return t.usernameInvalidChars();
    return text;
}

QString filterUsername(const QString &typed)
{
    QString kept;
    // Each UTF-16 unit is tested on its own, so spaces, punctuation and letters outside ASCII are
    // dropped: "Ana María!" becomes "AnaMara".
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            kept += c;
    }
    return kept;
}

} // namespace moxil
