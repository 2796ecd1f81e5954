// Checks every translation source in app/l10n against the English one. The languages are found at run time,
// so a language added later is checked without touching this file: same keys as English, the same arguments,
// a message ICU accepts, the plural categories ICU knows for the language, and no text left in English
// except where the language really writes it that way.
#include <nlohmann/json.hpp>

#include <unicode/locid.h>
#include <unicode/messagepattern.h>
#include <unicode/msgfmt.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keys whose text may equal the English one, per language: the currency and product forms, codes, and the
// words (month abbreviations, loanwords, cognates) that the language writes exactly as English does.
// Languages without an entry may keep nothing in English.
const std::map<std::string, std::set<std::string>> &keptInEnglish()
{
    // Built once on first call. Each set belongs to one language code, and a listed key that
    // English no longer has is reported by NoTextLeftInEnglish.
    static const std::map<std::string, std::set<std::string>> allowed = {
        { "ar", { "coinsCount", "securityIpAddress", "tolvensBalanceProfile", "tolvensLabel" } },
        { "da",
            { "chatFallbackName", "chatsTitle", "coinsCount", "minutesShort", "moderation", "monthAbbApr",
                "monthAbbAug", "monthAbbDec", "monthAbbFeb", "monthAbbJan", "monthAbbJul", "monthAbbJun", "monthAbbMar",
                "monthAbbNov", "monthAbbSep", "monthApril", "monthAugust", "monthDecember", "monthNovember",
                "monthSeptember", "navChats", "ok", "pointTags", "privateChatsSection", "reportReasonSpam",
                "reputationNeutral", "roleAdmin", "roleModerator", "securityIpAddress", "sendTooltip",
                "tolvensBalanceProfile", "tolvensLabel", "txDailyBonus", "txTypeHeader", "unknownChat" } },
        { "de",
            { "chatFallbackName", "chatLevelShort", "chatsTitle", "checkin", "coinsCount", "moderation", "monthAbbApr",
                "monthAbbAug", "monthAbbFeb", "monthAbbJan", "monthAbbJul", "monthAbbJun", "monthAbbNov", "monthAbbSep",
                "monthApril", "monthAugust", "monthNovember", "monthSeptember", "navChats", "ok", "pointTags",
                "repInChatTitle", "reportReasonSpam", "reputationNeutral", "reputationScoreRow", "reputationTitle",
                "roleAdmin", "roleModerator", "securityIpAddress", "tolvensBalanceProfile", "txDailyBonus",
                "txTransfer" } },
        { "el",
            { "checkin", "checkinCountLabel", "coinsCount", "emojiTooltip", "securityIpAddress",
                "tolvensBalanceProfile", "tolvensLabel" } },
        { "es",
            { "chatFallbackName", "chatsTitle", "checkin", "checkinCountLabel", "coinsCount", "colorLabel",
                "errorWithMessage", "hoursShort", "hoursValue", "minutesShort", "monthAbbFeb", "monthAbbJul",
                "monthAbbJun", "monthAbbMar", "monthAbbMay", "monthAbbNov", "monthAbbOct", "monthAbbSep", "navChats",
                "noOption", "ok", "reportReasonSpam", "reputationNeutral", "reputationPointsShort", "roleLocal",
                "securityIpAddress", "tolvensBalanceProfile", "tolvensLabel", "unknownChat" } },
        { "fa", { "securityIpAddress" } },
        { "fi", { "bioLabel", "minutesShort", "ok", "securityIpAddress", "txDailyBonus" } },
        { "fr",
            { "actionsSectionTitle", "bioLabel", "chatFallbackName", "chatsTitle", "coinsCount", "composerParts", "descriptionLabel",
                "directMessageHint", "eventMaxParticipantsLimit", "hoursShort", "hoursValue", "messagesSection",
                "minutesShort", "monthAbbJan", "monthAbbMar", "monthAbbNov", "monthAbbOct", "monthAbbSep", "navChats",
                "navNotifications", "navPoints", "notifDefault", "notificationsLabel", "notificationsTitle", "ok",
                "pointTags", "pointsTitle", "reportReasonSpam", "reportReasonViolence", "reputationPointsShort",
                "roleLocal", "tolvensLabel", "transactions", "txDailyBonus", "txDateHeader", "txTypeHeader",
                "unknownChat" } },
        { "he", { "securityIpAddress" } },
        { "hi", { "coinsCount", "securityIpAddress", "tolvensBalanceProfile", "tolvensLabel" } },
        { "id",
            { "bioLabel", "chatFallbackName", "chatLevelShort", "checkin", "checkinCountLabel", "coinsCount", "edit", "emailLabel",
                "emojiTooltip", "monthAbbApr", "monthAbbFeb", "monthAbbJan", "monthAbbJul", "monthAbbJun",
                "monthAbbMar", "monthAbbNov", "monthAbbSep", "monthApril", "monthNovember", "monthSeptember", "ok",
                "reportReasonSpam", "roleAdmin", "roleModerator", "searchReputation", "securityIpAddress",
                "tolvensBalanceProfile", "tolvensLabel", "txDailyBonus", "txReferral", "txTransfer", "unknownChat" } },
        { "it",
            { "bioLabel", "chatFallbackName", "checkin", "checkinCountLabel", "composerParts", "emailLabel",
                "emojiTooltip", "hoursShort", "hoursValue", "minutesShort", "monthAbbApr", "monthAbbFeb", "monthAbbMar",
                "monthAbbNov", "noOption", "ok", "passwordLabel", "reportReasonSpam", "securityIpAddress",
                "txDailyBonus", "txReferral", "unknownChat" } },
        { "ja", { "chatLevelShort", "ok" } },
        { "ms",
            { "bioLabel", "chatFallbackName", "checkin", "checkinCountLabel", "coinsCount", "edit", "emojiTooltip", "minutesShort",
                "monthAbbApr", "monthAbbFeb", "monthAbbJan", "monthAbbJul", "monthAbbJun", "monthAbbNov", "monthAbbSep",
                "monthApril", "monthNovember", "monthSeptember", "ok", "reportReasonSpam", "roleAdmin", "roleModerator",
                "searchReputation", "securityIpAddress", "tolvensBalanceProfile", "tolvensLabel", "txDailyBonus",
                "txTransfer", "unknownChat" } },
        { "nl",
            { "chatFallbackName", "chatsTitle", "checkin", "coinsCount", "emojiTooltip", "eventMaxParticipantsLimit",
                "minutesShort", "monthAbbApr", "monthAbbAug", "monthAbbDec", "monthAbbFeb", "monthAbbJan",
                "monthAbbJul", "monthAbbJun", "monthAbbNov", "monthAbbSep", "navChats", "ok", "pointTags",
                "pointWebsite", "reportReasonSpam", "roleModerator", "securityIpAddress", "tolvensBalanceProfile",
                "tolvensLabel", "txDailyBonus", "txTypeHeader", "unknownChat" } },
        { "no",
            { "chatFallbackName", "checkin", "coinsCount", "minutesShort", "monthAbbApr", "monthAbbAug", "monthAbbFeb",
                "monthAbbJan", "monthAbbJul", "monthAbbJun", "monthAbbMar", "monthAbbNov", "monthAbbSep", "monthApril",
                "monthAugust", "monthNovember", "monthSeptember", "ok", "reportReasonSpam", "roleAdmin",
                "roleModerator", "securityIpAddress", "sendTooltip", "tolvensBalanceProfile", "tolvensLabel",
                "txDailyBonus", "unknownChat" } },
        { "pl",
            { "checkin", "emojiTooltip", "minutesShort", "monthAbbMar", "ok", "reportReasonSpam", "roleAdmin",
                "roleModerator", "securityIpAddress", "txDailyBonus" } },
        { "pt",
            { "chatFallbackName", "chatsTitle", "checkin", "checkinCountLabel", "coinsCount", "composerParts",
                "hoursShort", "hoursValue", "minutesShort", "monthAbbJan", "monthAbbJul", "monthAbbJun", "monthAbbMar",
                "monthAbbNov", "navChats", "ok", "pointTags", "pointWebsite", "reportReasonSpam",
                "reputationPointsShort", "roleLocal", "securityIpAddress", "tolvensBalanceProfile", "tolvensLabel",
                "unknownChat" } },
        { "ru", { "securityIpAddress" } },
        { "th", { "chatLevelShort", "coinsCount", "securityIpAddress", "tolvensBalanceProfile", "tolvensLabel" } },
        { "tr", { "emojiTooltip", "monthAbbMar", "monthAbbMay", "reportReasonSpam", "securityIpAddress" } },
        { "uz",
            { "chatFallbackName", "checkin", "checkinCountLabel", "coinsCount", "emojiTooltip", "monthAbbApr",
                "monthAbbMar", "monthAbbMay", "monthMay", "ok", "roleAdmin", "roleModerator", "securityIpAddress",
                "tolvensBalanceProfile", "tolvensLabel", "txDailyBonus", "unknownChat" } },
        { "vi",
            { "chatFallbackName", "checkin", "checkinButton", "checkinCountLabel", "coinsCount", "emailLabel", "ok", "securityIpAddress",
                "tolvensBalanceProfile", "tolvensLabel", "unknownChat" } },
        { "zh", { "chatLevelShort" } },
    };
    return allowed;
}

fs::path sourcesDir()
{
    // The environment variable overrides the folder; otherwise it is three directories above this
    // source file, which reaches the tree root from tests/l10n, plus app/l10n. That relies on
    // __FILE__ holding a path that still exists where the tests run.
    if (const char *dir = std::getenv("MOXIL_L10N_SOURCE_DIR"))
        return dir;
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "app" / "l10n";
}

json readJson(const fs::path &path)
{
    // An unopenable file throws here and a malformed one throws from json::parse, so a broken
    // catalogue fails whichever test first reads it instead of being skipped.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return json::parse(in);
}

// One language: the code taken from its file name and the whole parsed file.
struct Catalogue {
    std::string code;
    json messages;
};

// Every messages_<code>.json but English, in code order.
const std::vector<Catalogue> &translations()
{
    // Read once and kept for all tests. English is left out because every other language is
    // compared with it.
    static const std::vector<Catalogue> all = [] {
        std::vector<Catalogue> found;
        for (const auto &entry : fs::directory_iterator(sourcesDir())) {
            const std::string name = entry.path().filename().string();
            const std::string prefix = "messages_", suffix = ".json";
            // The length check rules out an empty code, since messages_.json is exactly prefix
            // plus suffix long.
            if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
                continue;
            // For messages_pt.json: the prefix is 9 characters, the suffix 5 and the name 16, so
            // the code is substr(9, 2), which gives pt.
            const std::string code = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (code != "en")
                found.push_back({ code, readJson(entry.path()) });
        }
        // directory_iterator has no fixed order, so sorting keeps test output the same from run to
        // run.
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
        return found;
    }();
    return all;
}

const json &english()
{
    // Read on first use and shared by every test.
    static const json en = readJson(sourcesDir() / "messages_en.json");
    return en;
}

// Whether the key set marks the key's given text in this language as right for every count ("plainIn" of a
// count parameter: an abbreviation such as Russian "{0} дн.").
bool plainIn(const std::string &key, const std::string &code)
{
    // keys.json maps a key to its parameter descriptions, and a language listed in any parameter's
    // plainIn array counts for the whole key. A key missing from keys.json is never plain.
    static const json keys = readJson(sourcesDir() / "keys.json");
    if (!keys.contains(key))
        return false;
    for (const json &param : keys.at(key)) {
        const json languages = param.value("plainIn", json::array());
        if (std::find(languages.begin(), languages.end(), code) != languages.end())
            return true;
    }
    return false;
}

std::string utf8(const icu::UnicodeString &text)
{
    // toUTF8String appends to out and returns it, so the returned copy holds just this text.
    std::string out;
    return text.toUTF8String(out);
}

// What ICU sees in one message: the argument numbers it uses, the plural keywords of each plural argument
// (exact "=n" forms left out) and whether it uses named arguments, which the formatter never passes.
struct Parsed {
    bool ok = false;
    std::string error;
    std::set<int> arguments;
    bool namedArguments = false;
    std::vector<std::set<std::string>> pluralKeywords;
};

// Walks ICU's flat list of parts once, so argument numbers and names are collected from every
// level, nested ones included. For a plural argument the inner loop runs to that argument's limit
// and keeps its selector keywords. When it reaches a sub-message start it jumps to that
// sub-message's end, so a plural nested inside is recorded as its own entry when the outer loop
// reaches it. Example: {0, plural, =0 {none} one {# member} other {# members}} gives arguments {0}
// and one keyword set {one, other}.
Parsed parse(const std::string &text)
{
    Parsed result;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where {};
    icu::MessagePattern pattern(icu::UnicodeString::fromUTF8(text), &where, status);
    // A syntax error returns ok false with ICU's error name and the offset into the text; the
    // other fields stay empty.
    if (U_FAILURE(status)) {
        result.error = std::string(u_errorName(status)) + " at offset " + std::to_string(where.offset);
        return result;
    }
    for (int i = 0; i < pattern.countParts(); ++i) {
        const icu::MessagePattern::Part &part = pattern.getPart(i);
        if (part.getType() == UMSGPAT_PART_TYPE_ARG_NUMBER)
            result.arguments.insert(part.getValue());
        else if (part.getType() == UMSGPAT_PART_TYPE_ARG_NAME)
            result.namedArguments = true;
        else if (part.getType() == UMSGPAT_PART_TYPE_ARG_START && part.getArgType() == UMSGPAT_ARG_TYPE_PLURAL) {
            std::set<std::string> keywords;
            const int limit = pattern.getLimitPartIndex(i);
            for (int j = i + 1; j < limit; ++j) {
                const icu::MessagePattern::Part &inner = pattern.getPart(j);
                if (inner.getType() == UMSGPAT_PART_TYPE_ARG_SELECTOR) {
                    const std::string keyword = utf8(pattern.getSubstring(inner));
                    if (!keyword.starts_with('='))
                        keywords.insert(keyword);
                } else if (inner.getType() == UMSGPAT_PART_TYPE_MSG_START) {
                    j = pattern.getLimitPartIndex(j); // a nested plural is checked on its own
                }
            }
            result.pluralKeywords.push_back(std::move(keywords));
        }
    }
    result.ok = true;
    return result;
}

// Plural categories a language may leave out because its noun takes the `other` form there (Spanish
// writes "1000000 miembros" like any other count).
const std::map<std::string, std::set<std::string>> &leftToOther()
{
    // PluralCategoriesEqualIcu adds these categories to a message's own keywords before comparing
    // them with ICU's.
    static const std::map<std::string, std::set<std::string>> optional = { { "es", { "many" } } };
    return optional;
}

std::set<std::string> icuPluralKeywords(const std::string &code)
{
    UErrorCode status = U_ZERO_ERROR;
    // On failure the set stays empty, which PluralCategoriesEqualIcu asserts against. For example,
    // English yields one and other, and Russian yields one, few, many and other.
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(code.c_str()), status));
    std::set<std::string> keywords;
    if (U_FAILURE(status))
        return keywords;
    std::unique_ptr<icu::StringEnumeration> names(rules->getKeywords(status));
    while (U_SUCCESS(status)) {
        // next returns null at the end of the list and also on an error; both end the loop.
        const char *name = names->next(nullptr, status);
        if (!name)
            break;
        keywords.insert(name);
    }
    return keywords;
}

// A set iterates in sorted order, so equal sets always join to the same text and a mismatch prints
// as readable words: {other, one} gives "one other".
std::string joined(const std::set<std::string> &items)
{
    std::string out;
    for (const auto &item : items)
        out += (out.empty() ? "" : " ") + item;
    return out;
}

TEST(CatalogueConsistency, TranslationsArePresent)
{
    // This runs first, so a wrong folder is reported plainly here rather than letting the other
    // tests loop over no files and pass.
    ASSERT_TRUE(fs::is_directory(sourcesDir())) << sourcesDir();
    ASSERT_GT(english().size(), 0u);
    // Russian is the reference beside English; the rest are whatever the folder holds.
    const auto &all = translations();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto &c) { return c.code == "ru"; }));
}

// Checks both directions: every English key exists in the translation, and no key is present that
// English lacks. Values must be strings, and the later tests skip anything else.
TEST(CatalogueConsistency, KeySetEqualsEnglish)
{
    for (const auto &catalogue : translations()) {
        SCOPED_TRACE("messages_" + catalogue.code + ".json");
        ASSERT_TRUE(catalogue.messages.is_object());
        for (const auto &[key, text] : english().items())
            EXPECT_TRUE(catalogue.messages.contains(key)) << "missing key " << key;
        for (const auto &[key, text] : catalogue.messages.items()) {
            EXPECT_TRUE(english().contains(key)) << "unknown key " << key;
            EXPECT_TRUE(text.is_string()) << key << " is not a text";
        }
    }
}

// Each text must build a MessageFormat under its own language's locale. Non-strings are left to
// KeySetEqualsEnglish.
TEST(CatalogueConsistency, IcuAcceptsEveryMessage)
{
    for (const auto &catalogue : translations()) {
        SCOPED_TRACE("messages_" + catalogue.code + ".json");
        const icu::Locale locale(catalogue.code.c_str());
        for (const auto &[key, text] : catalogue.messages.items()) {
            if (!text.is_string())
                continue;
            UErrorCode status = U_ZERO_ERROR;
            icu::MessageFormat format(icu::UnicodeString::fromUTF8(text.get<std::string>()), locale, status);
            EXPECT_TRUE(U_SUCCESS(status)) << key << ": " << u_errorName(status);
        }
    }
}

// The argument numbers must form the same set as in English, so a translation neither drops nor
// invents one; their order and repetition do not matter.
TEST(CatalogueConsistency, PlaceholdersEqualEnglish)
{
    for (const auto &catalogue : translations()) {
        SCOPED_TRACE("messages_" + catalogue.code + ".json");
        for (const auto &[key, englishText] : english().items()) {
            if (!catalogue.messages.contains(key) || !catalogue.messages.at(key).is_string())
                continue;
            const Parsed expected = parse(englishText.get<std::string>());
            // ASSERT ends the whole test at the first text that does not parse, because the
            // comparisons after it need its parts.
            ASSERT_TRUE(expected.ok) << "English " << key << ": " << expected.error;
            const Parsed actual = parse(catalogue.messages.at(key).get<std::string>());
            ASSERT_TRUE(actual.ok) << key << ": " << actual.error;
            EXPECT_EQ(actual.arguments, expected.arguments) << key;
            EXPECT_FALSE(actual.namedArguments) << key << " uses a named argument";
            // A language whose nouns change with the count may add a plural English does not need, but never
            // drop one, unless its given text is right for every count.
            if (!plainIn(key, catalogue.code)) {
                // Only the count of plural arguments is compared, not which argument each belongs
                // to. Example: English has one plural and the translation has none, so the test
                // fails unless keys.json lists this language in plainIn for the key.
                EXPECT_GE(actual.pluralKeywords.size(), expected.pluralKeywords.size())
                    << key << ": no plural where English has one";
            }
        }
    }
}

TEST(CatalogueConsistency, PluralCategoriesEqualIcu)
{
    // English must itself have plurals for this check to mean anything.
    ASSERT_EQ(parse(english().at("membersCount").get<std::string>()).pluralKeywords.size(), 1u);
    for (const auto &catalogue : translations()) {
        SCOPED_TRACE("messages_" + catalogue.code + ".json");
        const std::set<std::string> icuKeywords = icuPluralKeywords(catalogue.code);
        // An empty set means ICU gave no rules for the code, so every comparison below would fail;
        // the language stops here instead.
        ASSERT_FALSE(icuKeywords.empty());
        // Looked up once per language, before its messages are walked.
        const auto optional = leftToOther().find(catalogue.code);
        for (const auto &[key, text] : catalogue.messages.items()) {
            if (!text.is_string())
                continue;
            const Parsed parsed = parse(text.get<std::string>());
            for (const auto &keywords : parsed.pluralKeywords) {
                // Explicit =n forms were already left out by parse, so only category words are
                // compared. Example for es: one and other written, with many added, gives "many
                // one other", which equals ICU's set; a message that does write many is unchanged.
                std::set<std::string> withOptional = keywords;
                if (optional != leftToOther().end())
                    withOptional.insert(optional->second.begin(), optional->second.end());
                // other is checked on the written keywords, before the optional ones are added,
                // since an ICU plural needs it as the fallback.
                EXPECT_TRUE(keywords.contains("other")) << key;
                EXPECT_EQ(joined(withOptional), joined(icuKeywords)) << key;
            }
        }
    }
}

TEST(CatalogueConsistency, NoTextLeftInEnglish)
{
    // Stale allow-list entries are reported first, whatever language they belong to.
    for (const auto &[code, keys] : keptInEnglish())
        for (const auto &key : keys)
            EXPECT_TRUE(english().contains(key)) << code << " allows an unknown key " << key;

    for (const auto &catalogue : translations()) {
        SCOPED_TRACE("messages_" + catalogue.code + ".json");
        const auto allowed = keptInEnglish().find(catalogue.code);
        for (const auto &[key, text] : catalogue.messages.items()) {
            // Non-strings and unknown keys are already reported by KeySetEqualsEnglish and skipped
            // here.
            if (!text.is_string() || !english().contains(key))
                continue;
            // The empty check comes before the allow list, so even an allowed key may not be
            // empty.
            EXPECT_FALSE(text.get<std::string>().empty()) << key << " is empty";
            if (allowed != keptInEnglish().end() && allowed->second.contains(key))
                continue;
            // The JSON values are compared, so only a byte-for-byte copy of the English text
            // counts as left in English; a change in case or spacing already passes.
            EXPECT_NE(text, english().at(key)) << key << " is left in English";
        }
    }
}

} // namespace
