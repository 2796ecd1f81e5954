// A live switch renders what a fresh start renders: for every page of the route table, switching the theme
// (light to dark and back), the language (English to German, English to Arabic) or the window size (between
// the narrow and the desktop layout) while the page is open gives the same picture, pixel for pixel, as
// opening the page afresh in that theme, language or size.
//
// The pictures of a pair agree but for the switch: the harness holds the wall clock, keeps the caret from
// blinking and the pointer off the window (sweep_app.h).

#include "ui/sweep/sweep_app.h"
#include "ui/sweep/sweep_routes.h"

#include "presentation/navigation/app_router.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moxil::test {
namespace {

const QSize kNarrow(420, 860);
const QSize kDesktop(1280, 800);

// The cases whose page still differs after a live switch from the same page started afresh: each is skipped with
// its reason until its page follows the switch. Remove a case from here when its page is mended.
struct StillDiffers {
    const char *test; // the test's name
    const char *route; // the route's name in the sweep table
    const char *reason;
};
// Empty while every page follows every switch (an array may not be empty, hence the vector).
const std::vector<StillDiffers> kStillDifferAfterALiveSwitch = {};

// The reason the running case is in the table above, or null.
const char *stillDiffers()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info->name(); // "<test>/<route>"
    for (const StillDiffers &entry : kStillDifferAfterALiveSwitch) {
        if (name == std::string(entry.test) + '/' + entry.route)
            return entry.reason;
    }
    return nullptr;
}

class SweepLiveSwitch : public ::testing::TestWithParam<SweepRoute> {
protected:
    // The page opened afresh under `look`.
    static QImage fresh(const SweepLook &look) { return fresh(GetParam().location, look); }
    static QImage fresh(const QString &location, const SweepLook &look)
    {
        QString error;
        SweepApp &app = SweepApp::instance();
        EXPECT_TRUE(app.open(location, look, error)) << error.toStdString();
        return app.grab();
    }

    // Fails when the two pictures differ in any pixel; keeps both under the test's temporary folder then.
    static void expectSame(const QImage &live, const QImage &freshStart, const char *what)
    {
        ASSERT_EQ(live.size(), freshStart.size()) << what;
        const QImage a = live.convertToFormat(QImage::Format_ARGB32);
        const QImage b = freshStart.convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        QRect area;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++differing;
                    area |= QRect(x, y, 1, 1);
                }
            }
        }
        if (differing == 0)
            return;
        const QString folder = QDir::temp().filePath(QStringLiteral("sweep-live"));
        QDir().mkpath(folder);
        const QString stem = folder + QLatin1Char('/') + GetParam().id + QLatin1Char('-')
            + QString::fromLatin1(what).replace(QLatin1Char(' '), QLatin1Char('_'));
        live.save(stem + QStringLiteral("-live.png"));
        freshStart.save(stem + QStringLiteral("-fresh.png"));
        ADD_FAILURE() << what << ": " << differing << " pixels differ within (" << area.x() << ", " << area.y()
                      << ") " << area.width() << "x" << area.height() << "; pictures in "
                      << stem.toStdString() << "-{live,fresh}.png";
    }
};

TEST_P(SweepLiveSwitch, ThemeSwitchMatchesAFreshStart)
{
    if (const char *reason = stillDiffers())
        GTEST_SKIP() << reason;
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    const SweepLook light { kNarrow, false, QStringLiteral("en") };
    const SweepLook dark { kNarrow, true, QStringLiteral("en") };
    const QImage freshDark = fresh(dark);
    const QImage freshLight = fresh(light);
    // Both themes show on the page, so a page that ignored the switch could not pass.
    ASSERT_NE(freshDark, freshLight);

    app.switchTheme(true);
    expectSame(app.grab(), freshDark, "light to dark");
    app.switchTheme(false);
    expectSame(app.grab(), freshLight, "dark back to light");
}

TEST_P(SweepLiveSwitch, LanguageSwitchMatchesAFreshStart)
{
    if (const char *reason = stillDiffers())
        GTEST_SKIP() << reason;
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    for (const QString &language : { QStringLiteral("de"), QStringLiteral("ar") }) {
        SCOPED_TRACE(language.toStdString());
        const QImage freshStart = fresh({ kNarrow, false, language });
        fresh({ kNarrow, false, QStringLiteral("en") });
        app.switchLanguage(language);
        expectSame(app.grab(), freshStart, language == u"de" ? "English to German" : "English to Arabic");
    }
    app.switchLanguage(QStringLiteral("en"));
}

TEST_P(SweepLiveSwitch, ResizeBetweenLayoutsMatchesAFreshStart)
{
    if (const char *reason = stillDiffers())
        GTEST_SKIP() << reason;
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    const SweepLook narrow { kNarrow, false, QStringLiteral("en") };
    const SweepLook desktop { kDesktop, false, QStringLiteral("en") };
    const QImage freshDesktop = fresh(desktop);
    const QImage freshNarrow = fresh(narrow);

    app.resize(kDesktop);
    expectSame(app.grab(), freshDesktop, "narrow to desktop");
    // Back in the narrow layout the window shows the case's page again, the map tab too, which the desktop layout
    // kept in its panel beside the chats tab.
    app.resize(kNarrow);
    EXPECT_EQ(appRouter().location().toStdString(), GetParam().location.toStdString()) << "narrowed to another page";
    expectSame(app.grab(), freshNarrow, "desktop back to narrow");
}

INSTANTIATE_TEST_SUITE_P(Routes, SweepLiveSwitch, ::testing::ValuesIn(sweepRouteList()),
    [](const ::testing::TestParamInfo<SweepRoute> &info) { return sweepRouteName(info.param); });

} // namespace
} // namespace moxil::test
