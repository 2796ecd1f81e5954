/*
 * Checks that resolveLocale matches a request by language alone, with region, script and old codes
 * such as iw folded away, and falls back to en when nothing matches.
 */
#include "core/locale/locale_service.h"
#include "presentation/app/locale_resolution.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(LocaleResolution, ComparesCanonicalLanguageCodesOnly)
{
    const QStringList &supported = LocaleService::supportedLanguageCodes();
    const struct {
        std::optional<QString> requested;
        QString expected;
    } cases[] = {
        {std::nullopt, "en"},          {QString(), "en"},   {"iw", "he"},      {"iw_IL", "he"},
        {"in", "id"},                  {"pt_BR", "pt"},     {"pt-BR", "pt"},   {"zh_Hant_TW", "zh"},
        {"de", "de"},
        {"xx", "en"},                  {"sr_Latn", "en"},   {"ru", "ru"},      {"fa_IR", "fa"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveLocale(c.requested, supported), c.expected) << c.requested.value_or("<none>").toStdString();
}

TEST(LocaleResolution, FirstSupportedEntryWins)
{
    // iw and he name one language, so the first of them in the list wins, spelled as the list
    // spells it.
    EXPECT_EQ(resolveLocale(QString("he"), {"fr", "iw", "he"}), "iw");
}

} // namespace
} // namespace moxil
