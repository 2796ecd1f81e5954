// The English and Russian sources as embedded in the program: complete, well-formed, and holding the
// texts the product states word for word.
#include "generated/l10n/app_localizations.h"
#include "l10n/message_format.h"

#include <QCryptographicHash>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace moxil;

namespace {

// Reads the copy embedded as a Qt resource under ":/l10n/", not the file in the source tree. If
// the open fails, the failure is recorded and an empty array is returned.
QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/l10n/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

nlohmann::json parsed(const QByteArray &bytes)
{
    // nlohmann::json::parse throws on malformed input, and gtest reports a thrown exception as a
    // failure of the test.
    return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

} // namespace

// keys.json maps each key to its list of parameters. For each language, the message must use
// exactly the indexes 0 to n-1, and it is plural only if some parameter is marked plural and the
// language is not in that parameter's plainIn.
TEST(Sources, EnglishAndRussianHoldEveryKeyWithItsArguments)
{
    const nlohmann::json keys = parsed(resource(QStringLiteral("keys.json")));
    ASSERT_GT(keys.size(), 0u);
    EXPECT_EQ(l10n::generatedKeyCount(), int(keys.size())) << "the accessor is generated from these keys";
    for (const char *language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const nlohmann::json messages = parsed(resource(QStringLiteral("messages_%1.json").arg(language)));
        // Together with the contains check below, an equal size means that both files hold the
        // same set of keys.
        EXPECT_EQ(messages.size(), keys.size());
        for (const auto &[key, params] : keys.items()) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(messages.contains(key));
            QString error;
            const auto message =
                l10n::CompiledMessage::compile(QString::fromStdString(messages[key].get<std::string>()), &error);
            ASSERT_TRUE(message.has_value()) << error.toStdString();
            QList<int> expected;
            bool plural = false;
            for (int i = 0; i < int(params.size()); ++i) {
                expected.append(i);
                // "plainIn" names the languages whose given text is right for every count.
                const nlohmann::json plainIn = params[i].value("plainIn", nlohmann::json::array());
                const bool plainHere
                    = std::find(plainIn.begin(), plainIn.end(), std::string(language)) != plainIn.end();
                // Example: a parameter with plural true and plainIn ["ru"] makes the English text
                // expected plural and the Russian text expected plain.
                plural = plural || (params[i].value("plural", false) && !plainHere);
            }
            EXPECT_EQ(message->argumentIndexes(), expected);
            EXPECT_EQ(message->isPlural(), plural);
        }
    }
}

TEST(Sources, GeneratedAccessorsMatchTheSources)
{
    // The generator records a digest of what it read; a source edited without regenerating shows here.
    const QByteArray digest = QCryptographicHash::hash(
        resource(QStringLiteral("keys.json")) + QByteArray(1, '\0') + resource(QStringLiteral("messages_ru.json")),
        QCryptographicHash::Sha256);
    // toHex gives lowercase hex, so the recorded digest must be lowercase too.
    EXPECT_EQ(digest.toHex(), QByteArray(l10n::generatedSourceDigest()));
}

TEST(Sources, GivenTextsAreKeptByteForByte)
{
    const AppLocalizations en = AppLocalizations::load(QStringLiteral("en"));
    EXPECT_EQ(en.hoursLabel(), QStringLiteral("Hours: "));
    // This emoji is followed by the variation selector U+FE0F, while the shield on the next check
    // has none. Both must match exactly.
    EXPECT_EQ(en.notifSquareAttack(), QString::fromUtf8("\u2694\uFE0F Territory attack"));
    EXPECT_EQ(en.notifReputationIncreased(), QString::fromUtf8("\u2B06\uFE0F Reputation increased"));
    EXPECT_EQ(en.notifSquareDefended(), QString::fromUtf8("\U0001F6E1 Attack repelled"));
    EXPECT_EQ(en.nothingFoundFor(QStringLiteral("cafe")), QStringLiteral("Nothing found for \"cafe\""));
    EXPECT_EQ(en.notifBodySquareCaptured(QStringLiteral("Center")), QStringLiteral("You captured a square in chat «Center»"));
    EXPECT_EQ(en.chatNameTooLong(), QStringLiteral("Name must be less than 30 characters"));
    EXPECT_EQ(en.eventRewardBadge(5), QString::fromUtf8("Reward: 5 \U0001F315"));
    EXPECT_EQ(en.messageLifetimeDays(1), QStringLiteral("1 day"));
    EXPECT_EQ(en.manageTerritory(), QStringLiteral("Territory"));
    // Four newlines mean five lines, and the line at index 2 is the third.
    EXPECT_EQ(en.chatHelpCostsBody().count(QLatin1Char('\n')), 4);
    EXPECT_EQ(en.chatHelpCostsBody().split(QLatin1Char('\n')).at(2),
              QString::fromUtf8("\u2022 Attack a square \u2014 target level + 1 Tolven"));

    const AppLocalizations ru = AppLocalizations::load(QStringLiteral("ru"));
    EXPECT_EQ(ru.hoursLabel(), QStringLiteral("Часов: "));
    // The escapes are the Cyrillic letters О and К, not the Latin letters that look the same.
    EXPECT_EQ(ru.ok(), QString::fromUtf8("\u041E\u041A"));
    EXPECT_EQ(ru.unknownChat(), QStringLiteral("чате"));
    EXPECT_EQ(ru.manageTerritory(), QStringLiteral("Территория"));
    EXPECT_EQ(ru.chatNameTooLong(), QStringLiteral("Название должно быть короче 30 символов"));
    EXPECT_EQ(ru.attackCost(1), QStringLiteral("Стоимость: 1 толвен"));
    EXPECT_EQ(ru.checkinCountLabel(3), QStringLiteral("3 чек-ина"));
    // An empty argument still leaves the trailing space after the colon.
    EXPECT_EQ(ru.errorWithMessage(QString()), QStringLiteral("Ошибка: "));
    EXPECT_EQ(ru.notifBodySquareCaptured(QStringLiteral("Центр")), QStringLiteral("Вы захватили квадрат в чате «Центр»"));
    EXPECT_EQ(ru.notifReportConfirmed(), QStringLiteral("Жалоба подтверждена +10 репутация"));
    EXPECT_EQ(ru.chatHelpCostsBody().split(QLatin1Char('\n')).at(2),
              QString::fromUtf8("\u2022 Атака \u2014 уровень квадрата + 1 толвен"));
}

TEST(Sources, MessageLifetimeTextMakesNoCiphertextClaim)
{
    // Messages travel to the server in plain, so the text keeps only what is true.
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("kk")}) {
        const QString text = AppLocalizations::load(language).ttlSettingsSubtitle();
        // The case-insensitive search for "шифр" also catches every Russian word that contains
        // that stem.
        EXPECT_FALSE(text.contains(QStringLiteral("ciphertext"), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("шифр"), Qt::CaseInsensitive)) << text.toStdString();
        // The text must exist, so passing cannot come from a missing translation.
        EXPECT_FALSE(text.isEmpty());
    }
}
