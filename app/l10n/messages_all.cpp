/*
 * Keeps the process-wide translation state: the catalogue codes, a lazy per-code cache of parsed
 * catalogues, and a table from registered locale names to catalogues. initializeMessages turns a
 * locale name into a code and registers its catalogue under the name and its canonical form.
 * lookupMessage and lookupPlural resolve the current default locale name against that table
 * through activeCatalogue, which remembers its last answer. The state is touched only with the
 * recursive registry mutex held; formatBuiltIn takes it through defaultLocale.
 */
#include "l10n/messages_all.h"

#include "l10n/message_lookup.h"

#include <QDebug>
#include <QFile>
#include <QHash>

#include <memory>
#include <mutex>

namespace moxil {

namespace {

using l10n::MessageLookup;

// Codes in alphabetical order: the names initializeMessages accepts.
const QStringList &_deferredLibraries()
{
    static const QStringList codes = {
        QStringLiteral("ar"), QStringLiteral("da"), QStringLiteral("de"), QStringLiteral("el"), QStringLiteral("en"),
        QStringLiteral("es"), QStringLiteral("fa"), QStringLiteral("fi"), QStringLiteral("fr"), QStringLiteral("he"),
        QStringLiteral("hi"), QStringLiteral("id"), QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("ms"),
        QStringLiteral("nl"), QStringLiteral("no"), QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ru"),
        QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("uz"), QStringLiteral("vi"), QStringLiteral("zh"),
    };
    return codes;
}

// One mutex guards the catalogues and the lookup state: everything runs on the UI thread in practice,
// but a stray call from a worker must not corrupt the one-entry memory.
std::recursive_mutex &registryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Every field is read and written only through state() with registryMutex held.
struct LookupState {
    bool installed = false;                           // false: the placeholder that answers every default
    QHash<QString, const MessageLookup *> table;      // locale name -> catalogue; only ever added to
    std::optional<QString> lastLocale;                // one-entry memory of the last lookup
    const MessageLookup *lastCatalogue = nullptr;
    std::optional<QString> defaultLocale;             // unset until AppLocalizations::load
    bool defaultLocaleImplicit = false;               // "en_US" taken because it was read while unset
};

LookupState &state()
{
    static LookupState s;
    return s;
}

// Catalogue instances by code, created on first request; a code without a source in the program keeps null.
const MessageLookup *_findExact(const QString &code)
{
    // Entries are never removed and a failed open is stored as null, so each resource is tried
    // once per process and returned pointers stay valid for its life.
    static QHash<QString, std::shared_ptr<const MessageLookup>> instances;
    if (!_deferredLibraries().contains(code))
        return nullptr;
    auto it = instances.constFind(code);
    if (it != instances.constEnd())
        return it->get();
    std::shared_ptr<const MessageLookup> catalogue;
    QFile file(QStringLiteral(":/l10n/messages_%1.json").arg(code));
    if (file.open(QIODevice::ReadOnly)) {
        QStringList problems;
        catalogue = MessageLookup::fromSource(code, file.readAll(), &problems);
        for (const QString &problem : std::as_const(problems))
            qWarning().noquote() << "messages_" + code + ".json:" << problem;
    }
    instances.insert(code, catalogue);
    return catalogue.get();
}

bool _messagesExistFor(const QString &code)
{
    return _findExact(code) != nullptr;
}

const MessageLookup *_findGeneratedMessagesFor(const QString &localeName)
{
    // Each candidate that verifiedLocale tries may load that code's catalogue. For example,
    // "pt_BR" is not a code, but its short form "pt" is, so the "pt" catalogue is returned.
    const auto code = l10n::verifiedLocale(localeName, _messagesExistFor);
    return code ? _findExact(*code) : nullptr;
}

void registerLocale(const QString &name)
{
    LookupState &s = state();
    // A name already in the table keeps its catalogue; the first registration wins.
    if (s.table.contains(name))
        return;
    const QString canonical = l10n::canonicalizedLocale(name);
    const MessageLookup *catalogue = _findGeneratedMessagesFor(canonical);
    if (!catalogue)
        return;
    s.table.insert(name, catalogue);
    s.table.insert(canonical, catalogue);
    // Only the remembered entry for this exact name is cleared, so the next lookup under it
    // resolves again through the table.
    if (s.lastLocale == name) {
        s.lastLocale.reset();
        s.lastCatalogue = nullptr;
    }
}

QString currentDefaultLocale()
{
    LookupState &s = state();
    // Reading the default before any setDefaultLocale fixes it at "en_US" and marks it implicit,
    // so hasDefaultLocale stays false until a real set.
    if (!s.defaultLocale) {
        s.defaultLocale = QStringLiteral("en_US");
        s.defaultLocaleImplicit = true;
    }
    return *s.defaultLocale;
}

const MessageLookup *activeCatalogue()
{
    LookupState &s = state();
    // Until initializeMessages succeeds there is no catalogue, so every lookup falls back to its
    // default text.
    if (!s.installed)
        return nullptr;
    const QString locale = currentDefaultLocale();
    // The one-entry memory: an unchanged locale name skips verifiedLocale, and a null answer is
    // remembered as well.
    if (s.lastLocale == locale)
        return s.lastCatalogue;
    const QString match =
        l10n::verifiedLocale(locale, [&s](const QString &name) { return s.table.contains(name); }).value_or(locale);
    s.lastLocale = locale;
    s.lastCatalogue = s.table.value(match, nullptr);
    return s.lastCatalogue;
}

QString separatedPart(const QString &name, int *separator)
{
    *separator = -1;
    auto isSeparator = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); };
    // A separator counts only at index 2 or 3, after a two- or three-letter language. "en_US"
    // gives "US" with 2, "fil-PH" gives "PH" with 3, and "english" gives an empty text with -1.
    if (name.size() > 2 && isSeparator(name.at(2)))
        *separator = 2;
    else if (name.size() > 3 && isSeparator(name.at(3)))
        *separator = 3;
    return *separator < 0 ? QString() : name.mid(*separator + 1);
}

} // namespace

bool initializeMessages(const QString &localeName)
{
    std::lock_guard lock(registryMutex());
    // Only membership in the code list is checked here, and nothing is loaded yet. registerLocale
    // loads the catalogue, and a resource that cannot be opened leaves the table unchanged while
    // this still returns true.
    const auto code =
        l10n::verifiedLocale(localeName, [](const QString &name) { return _deferredLibraries().contains(name); });
    if (!code)
        return false;
    state().installed = true;
    registerLocale(*code);
    return true;
}

namespace l10n {

const QStringList &catalogueCodes()
{
    return _deferredLibraries();
}

QString canonicalizedLocale(const QString &name)
{
    // "C" maps to "en_ISO"; names of four characters or fewer, such as "en" or "fil", come back
    // unchanged.
    if (name == QLatin1String("C"))
        return QStringLiteral("en_ISO");
    if (name.size() <= 4)
        return name;
    int separator = -1;
    QString after = separatedPart(name, &separator);
    if (separator < 0)
        return name;
    // Subtags shorter than four characters are upper-cased and longer ones kept: "en-us" gives
    // "en_US", "zh-Hant" gives "zh_Hant".
    if (after.size() < 4)
        after = after.toUpper();
    return name.left(separator) + QLatin1Char('_') + after;
}

QString shortLocale(const QString &name)
{
    // "invalid" maps to "in". Otherwise the part before a separator is lower-cased ("EN_us" gives
    // "en"), and a name without one is lower-cased only when it has three characters or fewer
    // ("DE" gives "de").
    if (name == QLatin1String("invalid"))
        return QStringLiteral("in");
    if (name.size() < 2)
        return name;
    int separator = -1;
    separatedPart(name, &separator);
    if (separator >= 0)
        return name.left(separator).toLower();
    return name.size() > 3 ? name : name.toLower();
}

QString localeAlias(const QString &name)
{
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("he"), QStringLiteral("iw")},
        {QStringLiteral("fil"), QStringLiteral("tl")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("id"), QStringLiteral("in")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("no"), QStringLiteral("nb")}, {QStringLiteral("nb"), QStringLiteral("no")},
    };
    return aliases.value(name, name);
}

std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &isKnown)
{
    if (isKnown(name))
        return name;
    const QString canonical = canonicalizedLocale(name);
    const QString shortName = shortLocale(name);
    // Example with the catalogue codes as isKnown: "iw_IL" fails as itself, as canonical "iw_IL",
    // as short "iw" and as alias "iw_IL". The alias of the short form then gives "he".
    for (const QString &candidate : {canonical, shortName, localeAlias(name), localeAlias(shortName),
                                     localeAlias(canonical)}) {
        if (isKnown(candidate))
            return candidate;
    }
    return std::nullopt;
}

QString defaultLocale()
{
    std::lock_guard lock(registryMutex());
    return currentDefaultLocale();
}

bool hasDefaultLocale()
{
    std::lock_guard lock(registryMutex());
    return state().defaultLocale.has_value() && !state().defaultLocaleImplicit;
}

void setDefaultLocale(const QString &localeName)
{
    std::lock_guard lock(registryMutex());
    state().defaultLocale = localeName;
    state().defaultLocaleImplicit = false;
}

QString lookupMessage(const QString &key, const QVariantList &args, const QString &defaultText)
{
    std::lock_guard lock(registryMutex());
    const MessageLookup *catalogue = activeCatalogue();
    if (!catalogue)
        return defaultText;
    // An empty key uses the default text itself as the key.
    const CompiledMessage *message = catalogue->find(key.isEmpty() ? defaultText : key);
    // A translation needing more arguments than supplied would insert empty texts, so the default
    // is used instead.
    if (!message || message->argumentCount() > args.size())
        return defaultText;
    return message->format(args, currentDefaultLocale());
}

std::optional<QString> lookupPlural(const QString &key, const QVariantList &args)
{
    std::lock_guard lock(registryMutex());
    const MessageLookup *catalogue = activeCatalogue();
    const CompiledMessage *message = catalogue ? catalogue->find(key) : nullptr;
    if (!message || message->argumentCount() > args.size())
        return std::nullopt;
    return message->format(args, currentDefaultLocale());
}

QString formatBuiltIn(const CompiledMessage &message, const QVariantList &args)
{
    return message.format(args, defaultLocale());
}

QStringList availableCatalogueCodes()
{
    QStringList codes;
    for (const QString &code : _deferredLibraries()) {
        if (QFile::exists(QStringLiteral(":/l10n/messages_%1.json").arg(code)))
            codes.append(code);
    }
    return codes;
}

} // namespace l10n
} // namespace moxil
