// Persian texts as the catalogue gives them, with the zero-width non-joiners (U+200C) that Persian
// orthography needs: "\u200c" in the expected texts marks each one.
#include "generated/l10n/app_localizations.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

namespace {

AppLocalizations persian()
{
    return AppLocalizations::load(QStringLiteral("fa"));
}

// Direction isolates around inserted arguments belong to the formatter; the catalogue text is what is
// compared here.
QString withoutIsolates(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
}

QJsonObject persianSource()
{
    // The source as embedded into the program.
    QFile file(QStringLiteral(":/l10n/messages_fa.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(PersianTranslation, GivenTextsAreExact)
{
    struct Case {
        const char *key;
        std::function<QString(const AppLocalizations &)> text;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"navChats", [](const auto &l) { return l.navChats(); }, "چت\u200cها"},
        {"addSquareCost", [](const auto &l) { return l.addSquareCost(); }, "هزینه: ۱ تولون"},
        {"dayTue", [](const auto &l) { return l.dayTue(); }, "سه\u200cشنبه"},
        {"daySun", [](const auto &l) { return l.daySun(); }, "یکشنبه"},
        {"hoursLabel", [](const auto &l) { return l.hoursLabel(); }, "ساعت\u200cها: "},
        {"notifSquareAttack", [](const auto &l) { return l.notifSquareAttack(); }, "\u2694\ufe0f حمله به قلمرو"},
        {"attackCost", [](const auto &l) { return l.attackCost(12); }, "هزینه: 12 تولون"},
        {"checkinDailyUsage", [](const auto &l) { return l.checkinDailyUsage(2, 3); },
         "2 از 3 چک\u200cاین رایگان استفاده شده"},
        {"notifBodyReputationCanPoints", [](const auto &l) { return l.notifBodyReputationCanPoints(QStringLiteral("میدان")); },
         "اعتبار شما بالاتر از ۱۲۰ است و می\u200cتوانید در چت «میدان» نقطه ایجاد کنید"},
        // The end of the block comes before the chat, although the accessor passes the chat first.
        {"notifBodyTempBanned",
         [](const auto &l) { return l.notifBodyTempBanned(QStringLiteral("میدان"), QStringLiteral("01.02.2027 10:00")); },
         "شما تا 01.02.2027 10:00 در چت «میدان» به طور موقت مسدود شدید"},
    };
    const AppLocalizations l10n = persian();
    for (const Case &c : cases)
        EXPECT_EQ(withoutIsolates(c.text(l10n)), QString::fromUtf8(c.expected)) << c.key;
}

TEST(PersianTranslation, MembersCountUsesOneNounForEveryCount)
{
    const AppLocalizations l10n = persian();
    for (qint64 count : {0, 1, 2, 5, 21})
        EXPECT_EQ(withoutIsolates(l10n.membersCount(count)), QString::number(count) + QStringLiteral(" عضو")) << count;
}

TEST(PersianTranslation, TextsUsePersianLettersAndPunctuation)
{
    const QJsonObject source = persianSource();
    ASSERT_FALSE(source.isEmpty());
    // Arabic yeh and kaf, Arabic-Indic digits, Latin comma and question mark; ASCII digits outside the
    // argument markers.
    const QRegularExpression foreign(QStringLiteral("[\u064a\u0643\u0660-\u0669,?]"));
    const QRegularExpression asciiDigit(QStringLiteral("(?<!\\{)[0-9]"));
    for (auto it = source.begin(); it != source.end(); ++it) {
        // The ICU plural syntax ("{0, plural, one {...}") is not text: only its forms are checked.
        static const QRegularExpression pluralSyntax(QStringLiteral("\\{\\d+, plural, |\\b(zero|one|two|few|many|other) \\{"));
        const QString text = it.value().toString().remove(pluralSyntax);
        EXPECT_FALSE(text.contains(foreign)) << it.key().toStdString();
        EXPECT_FALSE(text.contains(asciiDigit)) << it.key().toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(" \u200c")) || text.contains(QStringLiteral("\u200c ")))
            << it.key().toStdString() << ": a non-joiner beside a space";
    }
}
