// Every visible text of every page of the route table comes from the catalogue of the interface language (or is
// user or demo data): a page opened in German or Arabic shows no English and no text written into the code. Read
// are labels, buttons and placeholders; the texts that list delegates paint are not.

#include "dev_server.h"

#include "ui/sweep/sweep_app.h"
#include "ui/sweep/sweep_routes.h"
#include "ui/sweep/sweep_texts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <gtest/gtest.h>

namespace moxil::test {
namespace {

struct TextsCase {
    SweepRoute route;
    QString language;
};

std::vector<TextsCase> textsCases()
{
    std::vector<TextsCase> cases;
    for (const QString &language : { QStringLiteral("de"), QStringLiteral("ar") }) {
        for (const SweepRoute &route : sweepRoutes())
            cases.push_back({ route, language });
    }
    return cases;
}

void PrintTo(const TextsCase &value, std::ostream *out)
{
    *out << value.route.location.toStdString() << " in " << value.language.toStdString();
}

class SweepTexts : public ::testing::TestWithParam<TextsCase> { };

TEST_P(SweepTexts, LabelsButtonsAndPlaceholdersComeFromTheCatalogueOfTheLanguage)
{
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    SweepLook look;
    look.language = GetParam().language;
    QString error;
    ASSERT_TRUE(app.open(GetParam().route, look, error)) << error.toStdString();

    const CatalogueTexts catalogue(look.language);
    ASSERT_GT(catalogue.size(), 500) << "the catalogue was not read";
    const QStringList data = demoDataTexts(app.server().world());
    const QList<VisibleText> shown = visibleTexts(app.window());
    ASSERT_FALSE(shown.isEmpty()) << "the page shows no text";
    for (const QString &fault : uncataloguedTexts(app.window(), catalogue, data))
        ADD_FAILURE() << "not a " << look.language.toStdString() << " catalogue text: " << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, SweepTexts, ::testing::ValuesIn(textsCases()),
    [](const ::testing::TestParamInfo<TextsCase> &info) {
        return info.param.language.toStdString() + "_" + sweepRouteName(info.param.route);
    });

// The check itself: it tells a catalogue text (its argument filled) and demo data from an English text
// written into the code, in the language asked for.
TEST(SweepTextsCheck, TellsCatalogueTextsAndDataFromOtherTexts)
{
    const CatalogueTexts german(QStringLiteral("de"));
    const CatalogueTexts english(QStringLiteral("en"));
    const QStringList data = { QStringLiteral("old town neighbours"), QStringLiteral("maria tamm") };
    // Taken from the sources, so the expectation does not come from the code under test.
    const auto text = [](const char *language, const char *key) {
        QFile file(QStringLiteral(":/l10n/messages_%1.json").arg(QLatin1String(language)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(key)).toString();
    };
    const QString germanCancel = text("de", "cancel");
    const QString englishCancel = text("en", "cancel");
    ASSERT_NE(germanCancel, englishCancel);
    EXPECT_TRUE(german.explains(germanCancel, data));
    EXPECT_FALSE(german.explains(englishCancel, data));
    EXPECT_TRUE(english.explains(englishCancel, data));
    EXPECT_TRUE(german.explains(QStringLiteral("Old Town Neighbours"), data));
    EXPECT_TRUE(german.explains(QStringLiteral("Old Town Neigh\u2026"), data));
    EXPECT_TRUE(german.explains(QStringLiteral("12:30 \u00B7 3"), data));
    const QString members = text("de", "membersCount"); // a plural: "{0, plural, one {# Mitglied} ...}"
    ASSERT_TRUE(members.contains(QLatin1String("plural")));
    const QString germanMembers = members.section(QLatin1String("other {"), 1).section(QLatin1Char('}'), 0, 0);
    EXPECT_TRUE(german.explains(QString(germanMembers).replace(QLatin1Char('#'), QLatin1String("7")), data));
    EXPECT_FALSE(german.explains(QStringLiteral("Written into the code"), data));
}

// A word that occurs inside demo texts is still no German or Arabic text: only the demo text itself passes,
// whole, or cut short where an ellipsis shows the cut.
TEST(SweepTextsCheck, ADemoTextPassesOnlyWholeOrWhereItWasCut)
{
    const QStringList data = { QStringLiteral("save the date for the open market"),
        QStringLiteral("good morning, neighbours") };
    for (const char *language : { "de", "ar" }) {
        SCOPED_TRACE(language);
        const CatalogueTexts catalogue(QString::fromLatin1(language));
        EXPECT_FALSE(catalogue.explains(QStringLiteral("Save"), data));
        EXPECT_FALSE(catalogue.explains(QStringLiteral("Open"), data));
        EXPECT_FALSE(catalogue.explains(QStringLiteral("the date"), data));
        EXPECT_FALSE(catalogue.explains(QStringLiteral("Good morning\u2026"), { QStringLiteral("good day") }));
        EXPECT_TRUE(catalogue.explains(QStringLiteral("Save the date for the open market"), data));
        EXPECT_TRUE(catalogue.explains(QStringLiteral("Good morning, neighb\u2026"), data));
        EXPECT_TRUE(catalogue.explains(QStringLiteral("\u2026morning, neighbours"), data));
        EXPECT_FALSE(catalogue.explains(QStringLiteral("morning, neighb\u2026"), data)) << "cut at both ends";
    }
}

} // namespace
} // namespace moxil::test
