#pragma once

// Makes AppLocalizations for a locale: which locales the application supports and how a locale becomes
// the current one for every accessor (AppLocalizations::load).

#include <QString>
#include <QStringList>

#include <optional>

namespace moxil {

class AppLocalizations;

class AppLocalizationDelegate {
public:
    // Russian first, then the other 24 codes in alphabetical order.
    static const QStringList &supportedLanguageCodes();

    // True when the language code (retired codes such as "iw" taken as their replacement) is one of the 25;
    // script and country play no part. "nb" is not a supported code here.
    static bool isSupported(const QString &languageCode);
    static AppLocalizations load(const QString &languageCode, const QString &scriptCode = QString(),
                                 const std::optional<QString> &countryCode = std::nullopt);
    // A new delegate never causes a reload by itself.
    static bool shouldReload() { return false; }

    // The locale name that load makes current: language, then "_" and script, then "_" and country where
    // present and non-empty (the language alone when a country is given but empty), in canonical form.
    static QString localeNameFor(const QString &languageCode, const QString &scriptCode = QString(),
                                 const std::optional<QString> &countryCode = std::nullopt);
};

} // namespace moxil
