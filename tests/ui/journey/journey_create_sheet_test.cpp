// The create sheet left open while the window changes layout: the entry chosen afterwards opens its page where
// the layout then is (in the right-hand panel when the window was widened, as a route over the window when it
// was narrowed), never into a panel that is gone, nor as a route over the desktop layout.

#include "ui/journey/journey_fixture.h"

#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat_create/chat_create_screen.h"
#include "presentation/pages/point/point_create_map_page.h"
#include "presentation/shell/main_layout.h"

namespace moxil {
namespace {

using test::Layout;

struct SheetCase {
    const char *name;
    Layout opened; // the layout the sheet opens in
    const char *opener; // the button that opens it there
    Layout chosen; // the layout when the entry is chosen
    const char *entry;
    PagePlace place; // where the page must then be
};

class JourneyCreateSheet : public test::JourneyFixture, public ::testing::WithParamInterface<SheetCase> {
public:
    // The page the entry opens, once on screen.
    QWidget *waitForPage(const QString &entry)
    {
        if (entry == QLatin1String("createChatEntry"))
            return waitShown<ChatCreateScreen>();
        return waitShown<PointCreateMapPage>();
    }
};

TEST_P(JourneyCreateSheet, AnEntryChosenAfterAResizeOpensWhereTheLayoutThenIs)
{
    const SheetCase &c = GetParam();
    useLayout(c.opened);
    signIn();
    ASSERT_TRUE(click(QString::fromLatin1(c.opener)));
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("createSheet")) != nullptr; }));
    useLayout(c.chosen);
    ASSERT_TRUE(click(QString::fromLatin1(c.entry)));
    QWidget *page = waitForPage(QString::fromLatin1(c.entry));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pagePlace(page), c.place);
    EXPECT_EQ(visible(QStringLiteral("createSheet")), nullptr);
    // The desktop layout stays on screen beside a page in its panel; a routed page covers the window.
    bool desktopShown = false;
    for (MainLayout *main : window()->findChildren<MainLayout *>())
        desktopShown = desktopShown || (main->isVisible() && main->isDesktopLayout());
    EXPECT_EQ(desktopShown, c.place == PagePlace::panel);
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneyCreateSheet,
    ::testing::Values(
        SheetCase { "WidenedChat", Layout::narrow, "createFab", Layout::desktop, "createChatEntry", PagePlace::panel },
        SheetCase {
            "WidenedPoint", Layout::narrow, "createFab", Layout::desktop, "createPointEntry", PagePlace::panel },
        SheetCase { "NarrowedChat", Layout::desktop, "desktopCreateButtonButton", Layout::narrow, "createChatEntry",
            PagePlace::route },
        SheetCase { "NarrowedPoint", Layout::desktop, "desktopCreateButtonButton", Layout::narrow, "createPointEntry",
            PagePlace::route }),
    [](const ::testing::TestParamInfo<SheetCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace moxil
