/*
 * Tests the service that picks the app language from a stored preference or the platform locale,
 * stores the choice and announces each change. LocaleService keeps the current code as shared
 * state and reads and writes a single preference key. The fixture resets both before and after
 * each test, so every test starts from English with nothing stored. init chooses a language
 * without writing the preference, while setLocale stores a supported code and emits localeChanged
 * through localeNotifier only when the current code changes.
 */
#include "core/locale/locale_service.h"
#include "generated/l10n/app_localizations.h"
#include "platform/preferences.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace moxil;

namespace {

class LocaleServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A known starting point: English current, nothing stored.
        LocaleService::setLocale(QStringLiteral("en"));
        // The key is removed after setLocale because setLocale stores the code it receives; in the
        // reverse order "en" would stay stored.
        Preferences::remove(LocaleService::preferenceKey);
    }
    void TearDown() override { Preferences::remove(LocaleService::preferenceKey); }
};

struct ChoiceCase {
    const char *name;
    std::optional<QString> stored;
    QString platform;
    QString expected;
};

} // namespace

TEST_F(LocaleServiceTest, InitChoosesStoredThenPlatformLanguage)
{
    // A supported stored code wins. An unsupported one, such as "kk" or the upper-case "DE", is
    // passed over for the platform locale. The platform name is reduced to a supported code by
    // mapping retired codes and dropping the region and any encoding suffix, with English when
    // nothing matches.
    const std::vector<ChoiceCase> cases = {
        {"stored wins over platform", QStringLiteral("de"), QStringLiteral("fr_FR"), QStringLiteral("de")},
        {"platform when nothing stored", std::nullopt, QStringLiteral("fr_FR"), QStringLiteral("fr")},
        {"retired Hebrew code", std::nullopt, QStringLiteral("iw"), QStringLiteral("he")},
        {"retired Indonesian code", std::nullopt, QStringLiteral("in_ID"), QStringLiteral("id")},
        {"Norwegian Bokmal", std::nullopt, QStringLiteral("nb_NO"), QStringLiteral("no")},
        {"Norwegian Nynorsk", std::nullopt, QStringLiteral("nn-NO"), QStringLiteral("no")},
        {"platform with encoding suffix", std::nullopt, QStringLiteral("ja_JP.UTF-8"), QStringLiteral("ja")},
        {"unsupported platform stays English", std::nullopt, QStringLiteral("kk_KZ"), QStringLiteral("en")},
        {"unsupported stored code is ignored", QStringLiteral("kk"), QStringLiteral("es_ES"), QStringLiteral("es")},
        {"stored code in capitals is not supported", QStringLiteral("DE"), QStringLiteral("it_IT"),
         QStringLiteral("it")},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from English so that the previous case's language cannot carry over
        // into this result.
        LocaleService::setLocale(QStringLiteral("en"));
        if (c.stored)
            Preferences::setString(LocaleService::preferenceKey, *c.stored);
        else
            Preferences::remove(LocaleService::preferenceKey);

        LocaleService::init(c.platform);

        EXPECT_EQ(LocaleService::currentLanguageCode(), c.expected);
        // init never writes the preference: what was stored (or nothing) is still there.
        EXPECT_EQ(Preferences::getString(LocaleService::preferenceKey), c.stored);
    }
}

TEST_F(LocaleServiceTest, SetLocaleStoresAndNotifiesOnlyOnChange)
{
    QSignalSpy spy(LocaleService::localeNotifier(), &LocaleService::localeChanged);

    LocaleService::setLocale(QStringLiteral("ja"));
    // The new code is both stored and published: the spy records one emission whose only argument
    // is the code.
    EXPECT_EQ(Preferences::getString(LocaleService::preferenceKey), QStringLiteral("ja"));
    EXPECT_EQ(LocaleService::currentLanguageCode(), QStringLiteral("ja"));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("ja"));

    // The same code again: stored again, nobody told.
    Preferences::remove(LocaleService::preferenceKey);
    LocaleService::setLocale(QStringLiteral("ja"));
    EXPECT_EQ(Preferences::getString(LocaleService::preferenceKey), QStringLiteral("ja"));
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(LocaleServiceTest, SetLocaleIgnoresUnsupportedCodes)
{
    QSignalSpy spy(LocaleService::localeNotifier(), &LocaleService::localeChanged);
    // The empty string and "nb", which init would map to "no", are rejected just like "kk" and
    // "DE": setLocale takes only exact supported codes and neither stores nor notifies for the
    // rest.
    for (const QString &code : {QStringLiteral("kk"), QStringLiteral("DE"), QStringLiteral("nb"), QString()}) {
        LocaleService::setLocale(code);
        EXPECT_EQ(LocaleService::currentLanguageCode(), QStringLiteral("en")) << code.toStdString();
    }
    EXPECT_FALSE(Preferences::getString(LocaleService::preferenceKey).has_value());
    EXPECT_EQ(spy.size(), 0);
}

TEST_F(LocaleServiceTest, SupportedCodesAreTheTwentyFiveInOfferOrder)
{
    const QStringList &codes = LocaleService::supportedLanguageCodes();
    ASSERT_EQ(codes.size(), 25);
    EXPECT_EQ(codes.first(), QStringLiteral("en"));
    EXPECT_EQ(codes.at(1), QStringLiteral("ru"));
    EXPECT_EQ(codes.last(), QStringLiteral("no"));
    // Converting the list to a set checks that none of the 25 codes repeats.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 25);
}

TEST_F(LocaleServiceTest, ALanguageChangeRetranslatesThroughTheNotifier)
{
    // What the root component does: reload the accessors for every published language.
    QObject context;
    // The context object scopes the connection to this test: when context is destroyed, the lambda
    // holding a reference to shown is disconnected.
    QString shown;
    QObject::connect(LocaleService::localeNotifier(), &LocaleService::localeChanged, &context,
                     [&shown](const QString &code) { shown = AppLocalizations::load(code).cancel(); });

    LocaleService::setLocale(QStringLiteral("ru"));
    EXPECT_EQ(shown, QStringLiteral("Отмена"));
    LocaleService::setLocale(QStringLiteral("en"));
    EXPECT_EQ(shown, QStringLiteral("Cancel"));
}
