/*
 * Turns a language, script and country into the locale name the application runs in and makes it
 * current for the whole process. Retired language and country codes are mapped to their current
 * forms first; load then initializes the messages for that name and sets it as the default locale.
 * The AppLocalizations it returns carries no state of its own, so of and maybeOf only check
 * whether a load has happened.
 */
#include "l10n/app_localization_delegate.h"

#include "generated/l10n/app_localizations.h"
#include "l10n/messages_all.h"

#include <QHash>
#include <QStringList>

namespace moxil {

namespace {

QString currentLanguage(const QString &code)
{
    // Retired language codes map to their current ones, for example "iw" to "he"; any other code
    // comes back as given.
    static const QHash<QString, QString> replacements = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replacements.value(code, code);
}

QString currentCountry(const QString &code)
{
    // Retired country codes map likewise, for example "DD" to "DE"; others come back as given.
    static const QHash<QString, QString> replacements = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replacements.value(code, code);
}

} // namespace

const QStringList &AppLocalizationDelegate::supportedLanguageCodes()
{
    // Built once on first call: "ru" first, then each catalogue code in the order catalogueCodes
    // gives, skipping "ru" so it appears once.
    static const QStringList codes = [] {
        QStringList list{QStringLiteral("ru")};
        for (const QString &code : l10n::catalogueCodes()) {
            if (code != QLatin1String("ru"))
                list.append(code);
        }
        return list;
    }();
    return codes;
}

bool AppLocalizationDelegate::isSupported(const QString &languageCode)
{
    return supportedLanguageCodes().contains(currentLanguage(languageCode));
}

QString AppLocalizationDelegate::localeNameFor(const QString &languageCode, const QString &scriptCode,
                                               const std::optional<QString> &countryCode)
{
    const QString language = currentLanguage(languageCode);
    QString name;
    // A country given but empty keeps the language alone and drops the script too: ("sr", "Latn",
    // "") gives "sr", while ("sr", "Latn", nullopt) gives "sr_Latn" before canonicalizing.
    if (countryCode && countryCode->isEmpty()) {
        name = language;
    } else {
        name = language;
        if (!scriptCode.isEmpty())
            name += QLatin1Char('_') + scriptCode;
        if (countryCode)
            name += QLatin1Char('_') + currentCountry(*countryCode);
    }
    return l10n::canonicalizedLocale(name);
}

AppLocalizations AppLocalizationDelegate::load(const QString &languageCode, const QString &scriptCode,
                                               const std::optional<QString> &countryCode)
{
    return AppLocalizations::load(languageCode, scriptCode, countryCode);
}

AppLocalizations AppLocalizations::load(const QString &languageCode, const QString &scriptCode,
                                        const std::optional<QString> &countryCode)
{
    const QString name = AppLocalizationDelegate::localeNameFor(languageCode, scriptCode, countryCode);
    // A name without a catalogue still becomes current: every accessor then shows its Russian default.
    initializeMessages(name);
    l10n::setDefaultLocale(name);
    return AppLocalizations();
}

AppLocalizations AppLocalizations::of()
{
    // Q_ASSERT_X checks only in debug builds; in release an object comes back even before any
    // load.
    Q_ASSERT_X(l10n::hasDefaultLocale(), "AppLocalizations::of", "no AppLocalizations::load has run yet");
    return AppLocalizations();
}

std::optional<AppLocalizations> AppLocalizations::maybeOf()
{
    if (!l10n::hasDefaultLocale())
        return std::nullopt;
    return AppLocalizations();
}

} // namespace moxil
