// Right-to-left languages: inserted arguments are kept in their own direction isolate, and the interface
// knows which languages mirror the layout.
#include "core/locale/locale_service.h"
#include "generated/l10n/app_localizations.h"
#include "l10n/message_format.h"
#include "platform/preferences.h"

#include <gtest/gtest.h>

using namespace moxil;
using namespace moxil::l10n;

namespace {

// FSI (first strong isolate) and PDI (pop directional isolate), the Unicode controls that the
// formatter puts around each inserted argument under right-to-left languages.
const QChar fsi(0x2068);
const QChar pdi(0x2069);

// Same as the other files' helper, but it prints the compile error when the source is rejected.
QString formatWith(const QString &source, const QVariantList &args, const QString &localeName)
{
    QString error;
    const auto message = CompiledMessage::compile(source, &error);
    EXPECT_TRUE(message) << error.toStdString();
    return message ? message->format(args, localeName) : QString();
}

} // namespace

TEST(RightToLeft, ArgumentsAreIsolatedOnlyUnderRightToLeftLanguages)
{
    struct Case {
        const char *locale;
        bool isolated;
    };
    // Right-to-left is recognised with a region attached in both separator styles ("ar_EG",
    // "fa-IR") and under "iw". An empty name or an unknown code is treated as left-to-right.
    const std::vector<Case> cases = {
        {"he", true},  {"fa", true},  {"ar", true},  {"iw", true},  {"ar_EG", true}, {"fa-IR", true},
        {"en", false}, {"fi", false}, {"ru", false}, {"ja", false}, {"", false},     {"xx", false},
    };
    const QString source = QStringLiteral("{0}: {1, plural, one {# x} other {# y}} ({2})");
    // Three kinds of value are used, a string, an int and a qint64. Each is isolated, and so is
    // the plural count.
    const QVariantList args = {QStringLiteral("Dana"), 5, qint64(-3)};
    for (const Case &c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        // Every locale here lands on " y": 5 is "other" in English, and where it is "many" or
        // "few" (Russian, Arabic) there is no such form, so it falls back to other.
        const QString expected = c.isolated ? fsi + QStringLiteral("Dana") + pdi + QStringLiteral(": ") + fsi +
                                                  QStringLiteral("5") + pdi + QStringLiteral(" y (") + fsi +
                                                  QStringLiteral("-3") + pdi + QStringLiteral(")")
                                            : QStringLiteral("Dana: 5 y (-3)");
        EXPECT_EQ(formatWith(source, args, locale), expected) << c.locale;
        // The standalone isRightToLeft check must agree with what the formatter did.
        EXPECT_EQ(isRightToLeft(locale), c.isolated) << c.locale;
    }
}

// The Hebrew text quotes with ASCII double quotes and isolates the name inside them, while Finnish
// uses guillemets and inserts the name unchanged.
TEST(RightToLeft, AccessorsIsolateUnderHebrewAndNotUnderFinnish)
{
    const QString chat = QStringLiteral("Kallio");
    EXPECT_EQ(AppLocalizations::load(QStringLiteral("he")).repInChatTitle(chat),
              QString::fromUtf8("מוניטין ב-\"") + fsi + chat + pdi + QStringLiteral("\""));
    EXPECT_EQ(AppLocalizations::load(QStringLiteral("fi")).repInChatTitle(chat),
              QString::fromUtf8("Maine chatissa «Kallio»"));
}

TEST(RightToLeft, MixedDirectionNameStaysInsideItsIsolate)
{
    // Each name holds Hebrew and Latin text; the last ones also carry direction controls of their own, which
    // must not end the isolate early nor leave it open for the rest of the sentence.
    struct Case {
        QString name;
        QString inserted;
    };
    const QString hebrew = QString::fromUtf8("שכונה");
    // A stray PDI in a name is removed. An unmatched RLI (U+2067) gets a PDI added so that it
    // closes inside the name's isolate. An RLO override (U+202E) is left as it is.
    const std::vector<Case> cases = {
        {hebrew + QStringLiteral(" Moxil 2"), hebrew + QStringLiteral(" Moxil 2")},
        {QStringLiteral("Moxil ") + hebrew, QStringLiteral("Moxil ") + hebrew},
        {QStringLiteral("a") + pdi + hebrew, QStringLiteral("a") + hebrew},
        {QChar(0x2067) + hebrew + QStringLiteral(" b"), QChar(0x2067) + hebrew + QStringLiteral(" b") + pdi},
        {QChar(0x202e) + hebrew + QStringLiteral(" c"), QChar(0x202e) + hebrew + QStringLiteral(" c")},
    };
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("he"));
    for (const Case &c : cases) {
        const QString text = l10n.notifBodyReplyInChat(QStringLiteral("Dana"), c.name);
        EXPECT_EQ(text, fsi + QStringLiteral("Dana") + pdi + QString::fromUtf8(" השיב לך בצ'אט \"") + fsi + c.inserted +
                            pdi + QStringLiteral("\""))
            << c.name.toStdString();
        // Every isolate opened in the text is closed before the closing quotation mark.
        int depth = 0;
        // chopped(1) leaves out the final quotation mark. U+2066 to U+2068 are the three isolate
        // openers, and each PDI closes one.
        for (const QChar ch : text.chopped(1)) {
            if (ch.unicode() >= 0x2066 && ch.unicode() <= 0x2068)
                ++depth;
            else if (ch == pdi)
                --depth;
            // A negative depth would mean a PDI closed an isolate that the name never opened.
            EXPECT_GE(depth, 0) << c.name.toStdString();
        }
        EXPECT_EQ(depth, 0) << c.name.toStdString();
    }
}

TEST(RightToLeft, LayoutMirrorsExactlyForHebrewPersianAndArabic)
{
    const QStringList rightToLeft = {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("he")};
    // Among all the supported languages exactly these three mirror, and the layout direction
    // follows isRightToLeft.
    for (const QString &code : LocaleService::supportedLanguageCodes()) {
        const bool rtl = rightToLeft.contains(code);
        EXPECT_EQ(LocaleService::isRightToLeft(code), rtl) << code.toStdString();
        EXPECT_EQ(LocaleService::layoutDirection(code), rtl ? Qt::RightToLeft : Qt::LeftToRight) << code.toStdString();
    }
}

TEST(RightToLeft, CurrentLanguageDirectionFollowsSetLocale)
{
    // The test program runs a QCoreApplication: choosing a language must work without any GUI to mirror.
    LocaleService::setLocale(QStringLiteral("he"));
    EXPECT_TRUE(LocaleService::isRightToLeft());
    LocaleService::setLocale(QStringLiteral("fi"));
    EXPECT_FALSE(LocaleService::isRightToLeft());
    LocaleService::setLocale(QStringLiteral("fa"));
    EXPECT_TRUE(LocaleService::isRightToLeft());
    LocaleService::setLocale(QStringLiteral("en"));
    EXPECT_FALSE(LocaleService::isRightToLeft());
    // Clears the stored language preference, so the choice made here does not carry into later
    // tests.
    Preferences::remove(LocaleService::preferenceKey);
}
