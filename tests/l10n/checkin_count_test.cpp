// The check-in count agrees with its number in every language that inflects the noun, and stays one form in
// those that do not.
#include "generated/l10n/app_localizations.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace moxil;

// Each case loads one language and checks checkinCountLabel for one count, together covering the
// plural categories each language uses. In Russian, 1, 3, 5 and 21 select one, few, many and one
// again; in Polish, 12 selects many; in French, 0 takes the singular. Arabic 1 and 2 and Hebrew 1
// spell the count in words instead of showing a digit.
TEST(CheckinCountLabel, AgreesWithTheCount)
{
    struct Case {
        const char *language;
        qint64 count;
        const char *expected;
    };
    const std::vector<Case> cases = {
        { "en", 1, "1 check-in" },
        { "en", 2, "2 check-ins" },
        { "en", 21, "21 check-ins" },
        { "ru", 1, "1 чек-ин" },
        { "ru", 3, "3 чек-ина" },
        { "ru", 5, "5 чек-инов" },
        { "ru", 21, "21 чек-ин" },
        { "pl", 1, "1 meldowanie" },
        { "pl", 3, "3 meldowania" },
        { "pl", 12, "12 meldowań" },
        { "de", 1, "1 Check-in" },
        { "de", 4, "4 Check-ins" },
        { "fi", 1, "1 kirjautuminen" },
        { "fi", 5, "5 kirjautumista" },
        { "fr", 0, "0 enregistrement" },
        { "fr", 2, "2 enregistrements" },
        { "ar", 1, "عملية حضور واحدة" },
        { "ar", 2, "عمليتا حضور" },
        { "ar", 3, "3 عمليات حضور" },
        { "ar", 11, "11 عملية حضور" },
        { "he", 1, "צ'קאין אחד" },
        { "he", 2, "2 צ'קאינים" },
        { "nl", 1, "1 incheck" },
        { "nl", 7, "7 inchecks" },
        { "ja", 3, "3回チェックイン" },
        { "zh", 3, "3 次签到" },
        { "tr", 3, "3 giriş" },
    };
    for (const Case &c : cases) {
        // Texts are loaded for every case, so each case reads its own language whatever the
        // previous case loaded.
        const AppLocalizations l10n = AppLocalizations::load(QString::fromLatin1(c.language));
        // Right-to-left languages wrap the number in isolates; the words are what is checked here.
        const QString text
            = l10n.checkinCountLabel(c.count).remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
        // The expected literals are UTF-8, so they are converted with fromUtf8; fromLatin1 would
        // garble every non-ASCII row.
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.language << " " << c.count;
    }
}

// Every other text that shows a count agrees with it too: "1 day", never "1 days".
TEST(CountTexts, AgreeWithTheCount)
{
    struct Case {
        const char *language;
        // This is a plain function pointer, so each accessor below is wrapped in a captureless
        // lambda, which converts to one; a capturing lambda would not compile here.
        QString (*text)(const AppLocalizations &, qint64);
        qint64 count;
        const char *expected;
    };
    const auto days = [](const AppLocalizations &l, qint64 n) { return l.messageLifetimeDays(n); };
    const auto renew = [](const AppLocalizations &l, qint64 n) { return l.pointRenewCost(n); };
    const auto people = [](const AppLocalizations &l, qint64 n) { return l.memberCountShort(n); };
    const auto expiry = [](const AppLocalizations &l, qint64 n) { return l.pointExpiredWarning(n); };
    const auto cost = [](const AppLocalizations &l, qint64 n) { return l.attackCost(n); };
    const auto bank = [](const AppLocalizations &l, qint64 n) { return l.eventBankPreview(n); };
    // The invitation reward also takes a chat name, fixed as "Kiez", so that only the count varies
    // between rows.
    const auto invite
        = [](const AppLocalizations &l, qint64 n) { return l.notifBodyTolvenInviteReward(n, QStringLiteral("Kiez")); };
    // Some rows show agreement outside the noun. The Hindi verb changes with the count while the
    // currency stays in Latin script ("1 tolven", "4 tolvens"), and Hebrew 2 days is a single dual
    // word with no digit.
    const std::vector<Case> cases = {
        { "en", days, 1, "1 day" },
        { "en", days, 30, "30 days" },
        { "de", days, 1, "1 Tag" },
        { "de", days, 7, "7 Tage" },
        { "pl", days, 1, "1 dzień" },
        { "pl", days, 5, "5 dni" },
        { "he", days, 2, "יומיים" },
        { "en", renew, 1, "Renew (1 tolven)" },
        { "en", renew, 3, "Renew (3 tolvens)" },
        { "pl", renew, 3, "Odnów (3 tolveny)" },
        { "pl", renew, 5, "Odnów (5 tolvenów)" },
        { "en", people, 1, "1 person" },
        { "en", people, 4, "4 people" },
        { "fr", people, 1, "1 personne" },
        { "ar", people, 1, "شخص واحد" },
        { "en", expiry, 1, "This point will be deleted in 1 day. Renew it to keep it active." },
        { "de", expiry, 1, "Dieser Punkt wird in 1 Tag gelöscht. Verlängere ihn, um ihn aktiv zu halten." },
        { "de", expiry, 3, "Dieser Punkt wird in 3 Tagen gelöscht. Verlängere ihn, um ihn aktiv zu halten." },
        { "fi", cost, 1, "Hinta: 1 Tolven" },
        { "fi", cost, 2, "Hinta: 2 Tolvenea" },
        { "ja", cost, 2, "費用：2トルベン" },
        { "en", bank, 1, "Event bank: 1 tolven will be deducted" },
        { "ru", bank, 1, "Банк события: 1 толвен будет списан" },
        { "ru", bank, 5, "Банк события: 5 толвенов будет списано" },
        { "nl", bank, 1, "Evenementenbank: in totaal 1 tolven wordt afgetrokken" },
        { "nl", bank, 3, "Evenementenbank: in totaal 3 tolvens worden afgetrokken" },
        { "he", bank, 1, "בנק האירוע: 1 טולבן ינוכה" },
        { "he", bank, 5, "בנק האירוע: 5 טולבנים ינוכו" },
        { "hi", invite, 1, "«Kiez» चैट में आमंत्रण के लिए आपको 1 tolven मिला" },
        { "hi", invite, 4, "«Kiez» चैट में आमंत्रण के लिए आपको 4 tolvens मिले" },
    };
    for (const Case &c : cases) {
        const AppLocalizations l10n = AppLocalizations::load(QString::fromLatin1(c.language));
        // The isolate characters U+2066 to U+2069 are stripped as in the check-in test, so
        // right-to-left rows compare only their words.
        const QString text = c.text(l10n, c.count).remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.language << " " << c.count;
    }
}

// Russian counts some of these with an abbreviation or a fixed word, one text for every count: "1 дн.",
// "5 дн.", never a declined noun in their place.
TEST(CountTexts, AbbreviatedCountsKeepTheGivenText)
{
    struct Case {
        const char *name;
        QString (*text)(const AppLocalizations &, qint64);
        const char *given; // {0} stands for the count
    };
    // Each case holds the one Russian text expected for every count. The loop replaces {0} with
    // the number and expects the same wording whatever the count's plural category.
    const std::vector<Case> cases = {
        { "memberCountShort", [](const AppLocalizations &l, qint64 n) { return l.memberCountShort(n); }, "{0} чел." },
        { "messageLifetimeDays", [](const AppLocalizations &l, qint64 n) { return l.messageLifetimeDays(n); },
            "{0} дн." },
        { "pointExpiredWarning", [](const AppLocalizations &l, qint64 n) { return l.pointExpiredWarning(n); },
            "Точка будет удалена через {0} дн. Продлите её, чтобы сохранить." },
        { "eventScanSuccess", [](const AppLocalizations &l, qint64 n) { return l.eventScanSuccess(n); },
            "Награда +{0} толвен выдана" },
    };
    // The Russian texts are loaded once, outside the loops, because every case reads the same
    // language.
    const AppLocalizations ru = AppLocalizations::load(QStringLiteral("ru"));
    for (const Case &c : cases) {
        // These counts cover the one, few and many categories, with 21 back in one and 100 in
        // many, so a text that picked a plural form would differ for at least one of them.
        for (const qint64 count : { 1, 2, 5, 21, 100 }) {
            const QString expected = QString::fromUtf8(c.given).replace(QStringLiteral("{0}"), QString::number(count));
            EXPECT_EQ(c.text(ru, count), expected) << c.name << " " << count;
        }
    }
}
