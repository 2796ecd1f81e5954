// Each language names the product's recurring concepts with one word: the currency, "chat" and "profile".
// Whenever an English text holds one of them, the translation must hold its language's term, so a text added
// later cannot drift to a synonym the rest of the catalogue doesn't use. Japanese and Chinese also keep
// full-width punctuation, and Japanese writes no space between a number and the word it counts.
#include "translation_sources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using moxil::l10n::test::sourcesDir;

const QStringList &languages()
{
    static const QStringList codes = QStringLiteral("ru zh es fr de tr uz it el pt ar fa he ja th vi id ms hi pl fi "
                                                    "da nl no").split(QLatin1Char(' '));
    return codes;
}

QJsonObject catalogue(const QString &code)
{
    static std::map<QString, QJsonObject> loaded;
    auto found = loaded.find(code);
    if (found == loaded.end()) {
        QFile file(QString::fromStdString((sourcesDir() / ("messages_" + code.toStdString() + ".json")).string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << code.toStdString();
        found = loaded.emplace(code, QJsonDocument::fromJson(file.readAll()).object()).first;
    }
    return found->second;
}

struct Concept {
    const char *name;
    QRegularExpression inEnglish;
    // The language's term (any of the forms, compared in lower case); a language not listed uses `fallback`.
    std::map<QString, QStringList> terms;
    QStringList fallback;
    // Texts the given catalogues word otherwise (a title that needs no noun, an established short form).
    std::map<QString, std::set<QString>> givenOtherwise;
};

const std::vector<Concept> &concepts()
{
    static const std::vector<Concept> all = {
        { "currency", QRegularExpression(QStringLiteral("tolven"), QRegularExpression::CaseInsensitiveOption),
            { { "ru", { "толвен" } }, { "zh", { "托尔文" } }, { "ja", { "トルベン" } }, { "fa", { "تولون" } },
                { "he", { "טולב" } } },
            { "tolven" }, {} },
        { "chat", QRegularExpression(QStringLiteral("\\bchats?\\b"), QRegularExpression::CaseInsensitiveOption),
            { { "ru", { "чат" } }, { "zh", { "聊天" } }, { "ja", { "チャット" } }, { "tr", { "sohbet" } },
                { "el", { "συνομιλ" } }, { "ar", { "دردش" } }, { "fa", { "چت" } }, { "he", { "צ'אט" } },
                { "th", { "แชท" } }, { "hi", { "चैट" } }, { "pl", { "czat", "czaci" } } },
            { "chat" },
            { { "ru", { "allowPointsInChat" } }, { "zh", { "ttl30dSubtitle" } },
                { "vi", { "chatsTitle", "navChats" } } } },
        { "profile", QRegularExpression(QStringLiteral("\\bprofiles?\\b"), QRegularExpression::CaseInsensitiveOption),
            { { "ru", { "профил" } }, { "zh", { "资料" } }, { "ja", { "プロフィール" } }, { "es", { "perfil" } },
                { "pt", { "perfil" } }, { "it", { "profilo" } }, { "el", { "προφίλ" } }, { "ar", { "الملف" } },
                { "fa", { "پروفایل" } }, { "he", { "פרופיל" } }, { "th", { "โปรไฟล์" } }, { "vi", { "hồ sơ" } },
                { "hi", { "प्रोफ़ाइल" } }, { "fi", { "profiili" } }, { "nl", { "profiel" } } },
            { "profil" }, {} },
    };
    return all;
}

TEST(CatalogueTerms, EveryTextWithAConceptUsesTheLanguagesTerm)
{
    const QJsonObject english = catalogue(QStringLiteral("en"));
    ASSERT_GT(english.size(), 600);
    for (const Concept &term : concepts()) {
        QStringList keys;
        for (auto it = english.begin(); it != english.end(); ++it)
            if (term.inEnglish.match(it.value().toString()).hasMatch())
                keys.append(it.key());
        // The concepts are everywhere; a table that matched nothing would check nothing.
        ASSERT_GE(keys.size(), 5) << term.name;
        for (const QString &code : languages()) {
            const QJsonObject messages = catalogue(code);
            const auto listed = term.terms.find(code);
            const QStringList &words = listed != term.terms.end() ? listed->second : term.fallback;
            const auto otherwise = term.givenOtherwise.find(code);
            for (const QString &key : keys) {
                if (otherwise != term.givenOtherwise.end() && otherwise->second.contains(key))
                    continue;
                const QString text = messages.value(key).toString().toLower();
                const bool found = std::any_of(words.begin(), words.end(),
                    [&](const QString &word) { return text.contains(word.toLower()); });
                EXPECT_TRUE(found) << code.toStdString() << " " << key.toStdString() << " lacks the "
                                   << term.name << " term " << words.join(QStringLiteral(" / ")).toStdString()
                                   << ": " << messages.value(key).toString().toStdString();
            }
        }
    }
}

// An ASCII colon, comma, semicolon or mark straight after a CJK character; "9:00" and "Lv.{0}" stay legal.
const QRegularExpression &asciiAfterCjk()
{
    static const QRegularExpression pattern(
        QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}][:,;!?]"));
    return pattern;
}

TEST(CatalogueTerms, JapaneseAndChineseUseFullWidthPunctuation)
{
    // Japanese writes counts without a space: "1000文字", "3件".
    static const QRegularExpression spacedNumber(QStringLiteral(
        "\\d [\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]|[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}] \\d"));
    int checked = 0;
    for (const QString &code : { QStringLiteral("ja"), QStringLiteral("zh") }) {
        const QJsonObject messages = catalogue(code);
        for (auto it = messages.begin(); it != messages.end(); ++it, ++checked) {
            const QString text = it.value().toString();
            EXPECT_FALSE(asciiAfterCjk().match(text).hasMatch())
                << code.toStdString() << " " << it.key().toStdString() << ": " << text.toStdString();
            if (code == QLatin1String("ja")) {
                EXPECT_FALSE(spacedNumber.match(text).hasMatch())
                    << "ja " << it.key().toStdString() << ": " << text.toStdString();
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(CatalogueTerms, TheRulesCatchTheDriftTheyAreFor)
{
    // The checks above on texts written the way the catalogues drifted before.
    const Concept &currency = concepts().at(0);
    EXPECT_FALSE(QStringLiteral("Tolven 不足").toLower().contains(currency.terms.at(QStringLiteral("zh")).first()));
    const Concept &chat = concepts().at(1);
    EXPECT_FALSE(QStringLiteral("Obrolan pribadi").toLower().contains(chat.fallback.first()));
    EXPECT_TRUE(asciiAfterCjk().match(QStringLiteral("現在の役割: {0}")).hasMatch());
}

} // namespace
