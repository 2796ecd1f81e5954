#pragma once

// The catalogue registry and the process-wide message lookup behind every AppLocalizations accessor.
//
// All 25 catalogues are part of the program (Qt resources ":/l10n/messages_<code>.json"); a catalogue is
// parsed the first time its language is registered and kept for the life of the process. The lookup holds
// the registered catalogues by locale name and answers a key under the current default locale name; when
// no catalogue answers, or the catalogue lacks the key, the caller's built-in (Russian) default is the text.
// The lookup remembers its last locale name and catalogue, so lookups under an unchanged locale cost one
// comparison and one hash lookup.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace moxil {

// Registers the catalogue that `localeName` resolves to (the name itself, its canonical form, its short
// form, or an alias of either: "iw"/"he", "in"/"id", "nb"/"no", "tl"/"fil"). Returns false, registering
// nothing, when the name matches none of the 25 catalogue codes. Completes at once.
bool initializeMessages(const QString &localeName);

namespace l10n {

class CompiledMessage;

// The 25 catalogue codes in alphabetical order.
const QStringList &catalogueCodes();

// Locale name forms: "en-us" -> canonical "en_US", short "en"; alias "iw" <-> "he" and the like.
QString canonicalizedLocale(const QString &name);
QString shortLocale(const QString &name);
QString localeAlias(const QString &name);

// The first of name, canonical form, short form, alias, alias of the short form and alias of the canonical
// form that `isKnown` accepts; nullopt when none is.
std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &isKnown);

// The current locale name of every lookup; "en_US" until one is set.
QString defaultLocale();
void setDefaultLocale(const QString &localeName);
// Whether a default locale has been set (by AppLocalizations::load).
bool hasDefaultLocale();

// The active catalogue's text of `key` with `args` inserted, else `defaultText`. A catalogue text that needs
// more arguments than given is not used either.
QString lookupMessage(const QString &key, const QVariantList &args, const QString &defaultText);
// The active catalogue's text of a plural key, or nullopt when it has none.
std::optional<QString> lookupPlural(const QString &key, const QVariantList &args);
// A built-in message formatted under the plural rules of the current default locale.
QString formatBuiltIn(const CompiledMessage &message, const QVariantList &args);

// The catalogue sources found in the program, by code (other helpers' languages appear as they are added).
QStringList availableCatalogueCodes();

} // namespace l10n
} // namespace moxil
