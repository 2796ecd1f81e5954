/*
 * Checks how locale names are normalised, matched to the embedded message catalogues and used when
 * texts are looked up. The name helpers canonicalizedLocale, shortLocale and verifiedLocale are
 * tested directly. initializeMessages then loads a catalogue for a name, and the AppLocalizations
 * accessors read texts through the process-wide default locale that setDefaultLocale and
 * AppLocalizations::load set. Several tests depend on that shared default and on the loaded
 * catalogue, so each one loads or sets what it needs before it reads a text. When no catalogue
 * text fits, a lookup returns the Russian default that the accessor passes.
 */
#include "generated/l10n/app_localizations.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/messages_all.h"

#include <gtest/gtest.h>

using namespace moxil;

namespace {

// Predicate handed to verifiedLocale: a name is accepted only when it equals one of the codes from
// catalogueCodes, and the comparison is case-sensitive, so "ru" matches but "RU" does not.
bool isCatalogueCode(const QString &name)
{
    return l10n::catalogueCodes().contains(name);
}

} // namespace

TEST(LocaleNames, CanonicalAndShortForms)
{
    // Each case gives an input, its expected canonical form and its expected short form. A hyphen
    // becomes an underscore and a lower-case region is upper-cased ("en-us" to "en_US"), while a
    // bare name such as "EN" or "invalid" stays as it is. "C" canonicalizes to "en_ISO" but keeps
    // "C" as its short form.
    struct Case {
        QString name, canonical, shortForm;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("en_US"), QStringLiteral("en_US"), QStringLiteral("en")},
        {QStringLiteral("en-us"), QStringLiteral("en_US"), QStringLiteral("en")},
        {QStringLiteral("zh-Hans"), QStringLiteral("zh_Hans"), QStringLiteral("zh")},
        {QStringLiteral("fil_PH"), QStringLiteral("fil_PH"), QStringLiteral("fil")},
        {QStringLiteral("EN"), QStringLiteral("EN"), QStringLiteral("en")},
        {QStringLiteral("C"), QStringLiteral("en_ISO"), QStringLiteral("C")},
        {QStringLiteral("invalid"), QStringLiteral("invalid"), QStringLiteral("in")},
        {QStringLiteral("german"), QStringLiteral("german"), QStringLiteral("german")},
    };
    for (const Case &c : cases) {
        // Streaming the input name labels any failing expectation with the case that produced it.
        EXPECT_EQ(l10n::canonicalizedLocale(c.name), c.canonical) << c.name.toStdString();
        EXPECT_EQ(l10n::shortLocale(c.name), c.shortForm) << c.name.toStdString();
    }
}

TEST(LocaleNames, MatchingAgainstTheCatalogueCodes)
{
    struct Case {
        QString name;
        // An empty optional means verifiedLocale must return std::nullopt: neither the name nor
        // any code it maps to has a catalogue.
        std::optional<QString> code;
    };
    // Retired or alternative codes are mapped before the check ("iw" to "he", "in" to "id", "nb"
    // to "no"), and a region is dropped, so "iw_IL" also yields "he". Upper case is accepted ("RU"
    // to "ru"), and an empty name yields no code.
    const std::vector<Case> cases = {
        {QStringLiteral("en"), QStringLiteral("en")},     {QStringLiteral("en_US"), QStringLiteral("en")},
        {QStringLiteral("pt-br"), QStringLiteral("pt")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("iw_IL"), QStringLiteral("he")},  {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("nb"), QStringLiteral("no")},     {QStringLiteral("nb_NO"), QStringLiteral("no")},
        {QStringLiteral("RU"), QStringLiteral("ru")},     {QStringLiteral("kk"), std::nullopt},
        {QStringLiteral("ko_KR"), std::nullopt},          {QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(l10n::verifiedLocale(c.name, isCatalogueCode), c.code) << c.name.toStdString();
}

TEST(InitializeMessages, AcceptsNamesThatResolveToACatalogue)
{
    // initializeMessages succeeds when the name reaches a catalogue after the same mapping: "nb"
    // through "no" and "in" through "id". "kk" and "xx_YY" reach none and return false.
    EXPECT_TRUE(initializeMessages(QStringLiteral("en_US")));
    EXPECT_TRUE(initializeMessages(QStringLiteral("nb")));
    EXPECT_TRUE(initializeMessages(QStringLiteral("in")));
    EXPECT_FALSE(initializeMessages(QStringLiteral("kk")));
    EXPECT_FALSE(initializeMessages(QStringLiteral("xx_YY")));
}

TEST(MessageLookup, FindsEnglishThroughTheShortFormOfTheDefaultLocale)
{
    ASSERT_TRUE(initializeMessages(QStringLiteral("en")));
    // With "en_US" as the default, the English text is found through its short form "en".
    // Switching the default to "ru" makes the same accessor return the Russian text.
    l10n::setDefaultLocale(QStringLiteral("en_US"));
    EXPECT_EQ(AppLocalizations().cancel(), QStringLiteral("Cancel"));
    l10n::setDefaultLocale(QStringLiteral("ru"));
    EXPECT_EQ(AppLocalizations().cancel(), QStringLiteral("Отмена"));
}

TEST(MessageLookup, FallsBackToTheBuiltInRussianDefault)
{
    // Loading "en" makes English the active catalogue, so each lookup below can return the passed
    // default only because of the missing key or the missing arguments.
    AppLocalizations::load(QStringLiteral("en"));
    // A key the active catalogue lacks.
    EXPECT_EQ(l10n::lookupMessage(QStringLiteral("noSuchKey"), {}, QStringLiteral("Текст")), QStringLiteral("Текст"));
    // A catalogue text that needs more arguments than the caller passes is not used.
    EXPECT_EQ(l10n::lookupMessage(QStringLiteral("attackCost"), {}, QStringLiteral("Стоимость")),
              QStringLiteral("Стоимость"));

    // A locale without a catalogue: every accessor shows its Russian default.
    const AppLocalizations texts = AppLocalizations::load(QStringLiteral("kk"));
    EXPECT_EQ(l10n::defaultLocale(), QStringLiteral("kk"));
    EXPECT_EQ(texts.cancel(), QStringLiteral("Отмена"));
    EXPECT_EQ(texts.manageTerritory(), QStringLiteral("Управлять территорией"));
    EXPECT_EQ(texts.chatNameTooLong(), QStringLiteral("Название должно быть короче 30 символов"));
    // The count is substituted into the Russian default, 12 giving "Стоимость: 12 толвенов".
    EXPECT_EQ(texts.attackCost(12), QStringLiteral("Стоимость: 12 толвенов"));
    EXPECT_EQ(texts.membersCount(22), QStringLiteral("22 участников")); // Kazakh rules: other
}

TEST(AppLocalizationsLoad, LocaleNameFromLanguageScriptAndCountry)
{
    struct Case {
        QString language, script;
        // The country is optional, so both an absent country (std::nullopt) and an empty one
        // (QString()) are covered; each yields the bare language.
        std::optional<QString> country;
        QString name;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("en"), {}, QStringLiteral("US"), QStringLiteral("en_US")},
        {QStringLiteral("en"), {}, QString(), QStringLiteral("en")},
        {QStringLiteral("ru"), {}, std::nullopt, QStringLiteral("ru")},
        {QStringLiteral("zh"), QStringLiteral("Hans"), QStringLiteral("CN"), QStringLiteral("zh_Hans_CN")},
        {QStringLiteral("iw"), {}, std::nullopt, QStringLiteral("he")},
        {QStringLiteral("de"), {}, QStringLiteral("DD"), QStringLiteral("de_DE")},
    };
    // localeNameFor joins language, script and country with underscores, "zh", "Hans" and "CN"
    // giving "zh_Hans_CN". It also maps parts along the way: "iw" becomes "he" and the country
    // "DD" becomes "DE".
    for (const Case &c : cases)
        EXPECT_EQ(AppLocalizationDelegate::localeNameFor(c.language, c.script, c.country), c.name)
            << c.name.toStdString();

    // When load is given separate parts, it records the joined name "en_US" as the default locale,
    // and of and maybeOf then hand out the English texts.
    AppLocalizations::load(QStringLiteral("en"), QString(), QStringLiteral("US"));
    EXPECT_EQ(l10n::defaultLocale(), QStringLiteral("en_US"));
    EXPECT_EQ(AppLocalizations::of().cancel(), QStringLiteral("Cancel"));
    ASSERT_TRUE(AppLocalizations::maybeOf().has_value());
    EXPECT_EQ(AppLocalizations::maybeOf()->cancel(), QStringLiteral("Cancel"));
}

TEST(AppLocalizationDelegate, SupportsTheTwentyFiveLanguageCodes)
{
    // The delegate's list holds 25 codes and starts with "ru". isSupported accepts the retired
    // "iw" yet rejects "nb", whose catalogue code is "no", and shouldReload returns false.
    EXPECT_EQ(AppLocalizationDelegate::supportedLanguageCodes().size(), 25);
    EXPECT_EQ(AppLocalizationDelegate::supportedLanguageCodes().first(), QStringLiteral("ru"));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(QStringLiteral("en")));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(QStringLiteral("iw")));
    EXPECT_FALSE(AppLocalizationDelegate::isSupported(QStringLiteral("nb")));
    EXPECT_FALSE(AppLocalizationDelegate::isSupported(QStringLiteral("ko")));
    EXPECT_FALSE(AppLocalizationDelegate::shouldReload());
}

TEST(Catalogues, EveryEmbeddedSourceIsFound)
{
    // availableCatalogueCodes lists the catalogues found among the embedded sources. Each listed
    // code must load through initializeMessages, so a source that is listed but cannot be loaded
    // fails here under its own code.
    const QStringList available = l10n::availableCatalogueCodes();
    EXPECT_TRUE(available.contains(QStringLiteral("en")));
    EXPECT_TRUE(available.contains(QStringLiteral("ru")));
    for (const QString &code : available)
        EXPECT_TRUE(initializeMessages(code)) << code.toStdString();
}
