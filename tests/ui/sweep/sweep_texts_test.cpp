// Every visible text of every page of the route table comes from the catalogue of the interface language (or is
// user or demo data): a page opened in German or Arabic shows no English and no text written into the code.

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

TEST_P(SweepTexts, ComeFromTheCatalogueOfTheLanguage)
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

} // namespace
} // namespace moxil::test
