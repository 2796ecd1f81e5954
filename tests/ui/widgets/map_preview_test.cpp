// The cached map previews: snapshots taken only once the tiles are in and filed under the inputs they were
// taken for, the stored picture on the next build, the placeholder, the event's squares and the taps.

#include "core/di/provider.h"
#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "core/utils/map_image_cache.h"
#include "map/map_view.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/navigation/route.h"
#include "presentation/pages/territory/chat_map_page.h"
#include "presentation/widgets/map_preview/cached_event_map_widget.h"
#include "presentation/widgets/map_preview/cached_info_map_widget.h"
#include "ui/support/saved_app_look.h"
#include "ui/territory/territory_fixture.h"
#include "ui/widgets/loopback_tile_server.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace moxil {
namespace {

using test::json;

// Builds a chat from fixture JSON with one square at 50.505, 30.515. Its update time, in
// microseconds, becomes the picture's version, so two update times give two cache files.
Chat chatWithSquares(std::int64_t id, const QString &updatedAt)
{
    json square = test::territorySquareJson("1", 50.505, 30.515);
    square["id"] = 1;
    square["created_at"] = "2026-01-01T00:00:00Z";
    json chat = test::territoryChatJson(id);
    chat["updated_at"] = updatedAt.toStdString();
    chat["squares"] = json::array({ square });
    return Chat::fromJson(chat);
}

class MapPreviewTest : public test::TerritoryScreenTest {
protected:
    // Before any preview is built, points the cache at a fresh temporary directory and the tile
    // URL at the loopback server. Each test therefore starts with no stored pictures, and every
    // tile request is counted.
    void SetUp() override
    {
        TerritoryScreenTest::SetUp();
        ASSERT_TRUE(cache.isValid());
        // The previous cache location is kept so TearDown can put it back.
        previousCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        qputenv("MOXIL_TILE_URL", tileServer.urlTemplate().toUtf8());
        window.resize(700, 400);
        layout = new QVBoxLayout(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Removes the layout and every direct child of the window, so no preview outlives its test,
    // then restores the cache location.
    void TearDown() override
    {
        delete layout;
        qDeleteAll(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        qputenv("XDG_CACHE_HOME", previousCache);
        TerritoryScreenTest::TearDown();
    }

    // Adding the widget to the layout makes the window its parent, so TearDown's sweep deletes it.
    template<typename W> W *place(W *widget)
    {
        layout->addWidget(widget);
        widget->show();
        return widget;
    }

    static bool exists(const QString &fileName)
    {
        return QFile::exists(MapImageCache::directory() + QLatin1Char('/') + fileName);
    }

    QTemporaryDir cache;
    QByteArray previousCache;
    test::LoopbackTileServer tileServer;
    QWidget window;
    QVBoxLayout *layout = nullptr;
};

// Tiles are held so the live map is still loading when the snapshot floor passes. The check that
// requests arrived shows the live map really started.
TEST_F(MapPreviewTest, SnapshotWaitsForTheTilesAndIsShownOnTheNextBuild)
{
    const Chat chat = chatWithSquares(7, QStringLiteral("2026-01-02T00:00:00Z"));
    const QString file
        = MapImageCache::infoFileName(QStringLiteral("7"), QString::number(chat.updatedAt.micros()), false);
    tileServer.hold();
    auto *preview = place(new CachedInfoMapWidget(chat, false));
    ASSERT_TRUE(test::eventually([&] { return tileServer.requestCount() > 0; }));
    ASSERT_TRUE(preview->liveMap());
    EXPECT_TRUE(preview->findChild<QWidget *>(QStringLiteral("mapPreviewOpenChip"))->isVisible());

    // Past the 1500 ms floor (its timer has fired) and what it started has ended: nothing is stored while tiles
    // are missing.
    ASSERT_TRUE(test::passTimers(CachedMapPreview::snapshotFloorMs));
    ASSERT_TRUE(test::settled());
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(preview->showsPicture());

    tileServer.release();
    ASSERT_TRUE(test::eventually([&] { return preview->showsPicture(); }));
    // Once the tiles arrive, the picture is stored under the chat id and version and replaces the
    // live map.
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(preview->pictureFile(), MapImageCache::directory() + QLatin1Char('/') + file);
    EXPECT_FALSE(preview->liveMap());
    const QImage stored(preview->pictureFile());
    EXPECT_EQ(stored.width(), preview->width() * 2) << "taken at twice the logical size";
    EXPECT_TRUE(preview->findChild<QWidget *>(QStringLiteral("mapPreviewOpenChip"))->isVisible());
    delete preview;

    // A second build shows the picture and builds no live map.
    const int requestsBefore = tileServer.requestCount();
    auto *again = place(new CachedInfoMapWidget(chat, false));
    ASSERT_TRUE(test::eventually([&] { return again->showsPicture(); }));
    EXPECT_FALSE(again->liveMap());
    EXPECT_EQ(tileServer.requestCount(), requestsBefore);

    // A changed territory (new update time) is a new picture: the live map comes back.
    again->setChat(chatWithSquares(7, QStringLiteral("2026-02-02T00:00:00Z")));
    // The new update time changes the version, so no stored picture matches and the picture is
    // dropped at once, before any live map appears.
    EXPECT_FALSE(again->showsPicture());
    ASSERT_TRUE(test::eventually([&] { return again->liveMap() != nullptr; }));
}

// The theme changes between the first tile request and the tiles' arrival, so only the dark file
// (last argument true) may exist afterwards.
TEST_F(MapPreviewTest, ThemeChangedWhileLoadingStoresOnlyTheNewTheme)
{
    const Chat chat = chatWithSquares(8, QStringLiteral("2026-01-02T00:00:00Z"));
    const QString version = QString::number(chat.updatedAt.micros());
    tileServer.hold();
    auto *preview = place(new CachedInfoMapWidget(chat, false));
    ASSERT_TRUE(test::eventually([&] { return tileServer.requestCount() > 0; }));

    preview->setIsDark(true);
    tileServer.release();
    ASSERT_TRUE(test::eventually([&] { return preview->showsPicture(); }));
    EXPECT_TRUE(exists(MapImageCache::infoFileName(QStringLiteral("8"), version, true)));
    EXPECT_FALSE(exists(MapImageCache::infoFileName(QStringLiteral("8"), version, false)));
    EXPECT_TRUE(preview->isDark());
}

// Switching the application's theme after the light picture is shown must make the preview dark
// and bring up the dark file's picture.
TEST_F(MapPreviewTest, AThemeSwitchShowsTheMapInTheNewTheme)
{
    test::SavedAppLook look;
    AppTheme::apply(*qApp, false);
    const Chat chat = chatWithSquares(10, QStringLiteral("2026-01-02T00:00:00Z"));
    const QString version = QString::number(chat.updatedAt.micros());
    auto *preview = place(new CachedInfoMapWidget(chat, false));
    ASSERT_TRUE(test::eventually([&] { return preview->showsPicture(); }));

    AppTheme::apply(*qApp, true);
    EXPECT_TRUE(preview->isDark());
    ASSERT_TRUE(test::eventually([&] { return preview->showsPicture(); }));
    EXPECT_EQ(preview->pictureFile(),
        MapImageCache::directory() + QLatin1Char('/') + MapImageCache::infoFileName(QStringLiteral("10"), version, true));
}

// Compares the chip's width in English and in German, each reached through a language change
// event.
TEST_F(MapPreviewTest, TheOpenChipTakesTheWidthOfEachLanguagesWord)
{
    const auto switchTo = [this](const QString &code) {
        AppLocalizations::load(code);
        // What the application sends every window when its language changes.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&window, &change);
    };
    switchTo(QStringLiteral("en"));
    auto *preview = place(new CachedInfoMapWidget(chatWithSquares(11, QStringLiteral("2026-01-02T00:00:00Z")), false));
    auto *chip = preview->findChild<QWidget *>(QStringLiteral("mapPreviewOpenChip"));
    auto *label = preview->findChild<QLabel *>(QStringLiteral("mapPreviewOpenLabel"));
    ASSERT_TRUE(chip && label);
    ASSERT_TRUE(test::settled());
    const int englishWidth = chip->width();

    // German's word is longer: the chip grows to hold it and still ends 8 px from the preview's edge.
    switchTo(QStringLiteral("de"));
    ASSERT_TRUE(test::eventually([&] { return label->text() == AppLocalizations::of().openMap(); }));
    ASSERT_TRUE(test::settled());
    EXPECT_GT(chip->width(), englishWidth);
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the word is cut";
    // QRect::right() is left + width - 1, so for a preview W wide the chip's right() is W - 9.
    EXPECT_EQ(chip->geometry().right(), preview->width() - 8 - 1);
    // Switching back leaves English for the tests that follow.
    switchTo(QStringLiteral("en"));
}

// A chat with no squares shows a text placeholder and starts no map: no tile request and no stored
// file.
TEST_F(MapPreviewTest, ChatWithoutTerritoryShowsThePlaceholder)
{
    Chat chat = Chat::fromJson(test::territoryChatJson(9));
    auto *preview = place(new CachedInfoMapWidget(chat, false));
    EXPECT_TRUE(preview->showsPlaceholder());
    auto *text = preview->findChild<QLabel *>(QStringLiteral("mapPreviewPlaceholder"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), AppLocalizations::of().locationMapPlaceholder());
    EXPECT_FALSE(preview->liveMap());
    EXPECT_FALSE(preview->findChild<QWidget *>(QStringLiteral("mapPreviewOpenChip"))->isVisible());
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(tileServer.requestCount(), 0);
    EXPECT_TRUE(QDir(MapImageCache::directory()).entryList(QDir::Files).isEmpty());

    // The territory arriving later brings the map.
    preview->setChat(chatWithSquares(9, QStringLiteral("2026-01-02T00:00:00Z")));
    // setChat with squares drops the placeholder at once, and the live map follows later.
    EXPECT_FALSE(preview->showsPlaceholder());
    ASSERT_TRUE(test::eventually([&] { return preview->liveMap() != nullptr; }));
}

// Of the three squares, only the first is expected as the event's own square, with the thicker
// border and stronger fill. All three share the chat colour.
TEST_F(MapPreviewTest, EventSquaresOwnCellAndColour)
{
    SystemEventData event;
    event.event = QStringLiteral("square_added");
    event.lat = 50.5033; // cell centre 50.505, 30.515
    event.lng = 30.5121;
    event.squares = QList<SystemSquare> { { 50.505 + 0.0009, 30.515 + 0.0009 }, { 50.505 + 0.001, 30.515 + 0.001 },
        { 50.515, 30.515 } };
    event.chatColor = QStringLiteral("#4CAF50");
    struct Case {
        int index;
        bool own;
    };
    const QList<map::MapPolygon> polygons = CachedEventMapWidget::eventPolygons(event);
    // eventPolygons gives one polygon per square, in the order the squares were given.
    ASSERT_EQ(polygons.size(), 3);
    for (const Case &c : QList<Case> { { 0, true }, { 1, false }, { 2, false } }) {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(polygons[c.index].borderWidth, c.own ? 2.5 : 1.0);
        EXPECT_NEAR(polygons[c.index].fill.alphaF(), c.own ? 0.55 : 0.18, 0.01);
        EXPECT_EQ(polygons[c.index].fill.rgb(), QColor(0x4C, 0xAF, 0x50).rgb());
    }
    // South-west, north-west, north-east, south-east.
    const QList<map::LatLng> ring = polygons[2].ring;
    // Square 2, at 50.515, 30.515, is expected as the cell from 50.51 to 50.52 in latitude, with
    // its eastern corners at 30.52.
    ASSERT_EQ(ring.size(), 4);
    EXPECT_NEAR(ring[0].latitude, 50.51, 1e-9);
    EXPECT_NEAR(ring[1].latitude, 50.52, 1e-9);
    EXPECT_NEAR(ring[2].longitude, 30.52, 1e-9);
    EXPECT_NEAR(ring[3].longitude, 30.52, 1e-9);

    // A missing colour and one that does not parse both give the blue fallback border.
    for (const std::optional<QString> &colour : { std::optional<QString>(), std::optional<QString>("nope") }) {
        event.chatColor = colour;
        EXPECT_EQ(CachedEventMapWidget::eventPolygons(event).first().border, QColor(0x21, 0x96, 0xF3));
    }

    auto *preview
        = place(new CachedEventMapWidget(event, QStringLiteral("7"), QStringLiteral("55"), QStringLiteral("7"), false));
    // An event preview has a fixed 220 by 150 size, and its picture is filed under the first two
    // ids given rather than under an info file name.
    EXPECT_EQ(preview->size(), QSize(220, 150));
    ASSERT_TRUE(test::eventually([&] { return preview->showsPicture(); }));
    EXPECT_TRUE(exists(MapImageCache::fileName(QStringLiteral("7"), QStringLiteral("55"), false)));
}

// A tap on the live map opens the territory map. In a narrow window this goes through the router;
// in a wide one a page is pushed on the right panel.
TEST_F(MapPreviewTest, TapOpensTheTerritoryMapByWindowWidth)
{
    SystemEventData event;
    event.event = QStringLiteral("square_added");
    event.lat = 50.505;
    event.lng = 30.515;
    event.squares = QList<SystemSquare> { { 50.505, 30.515 } };
    qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png"); // the live map stays: tiles fail

    // Narrow: the route.
    Route mapRoute;
    mapRoute.path = QStringLiteral("/chats/:chatId/info/map");
    mapRoute.name = QStringLiteral("chat-map");
    // The route's page is named after the chat it was built for, so the panel's page shows it came from here.
    mapRoute.page = [](const RouteMatch &match, QWidget *parent) {
        auto *page = new QWidget(parent);
        page->setObjectName(QStringLiteral("chatMap-") + match.pathParameter(QStringLiteral("chatId")));
        return page;
    };
    Route home;
    home.path = QStringLiteral("/chats");
    home.page = mapRoute.page;
    AppRouter router(QList<Route> { home, mapRoute });
    router.setInitialLocation(QStringLiteral("/chats"));
    QWidget *navigator = router.rootNavigator();
    layout->addWidget(navigator);
    provide<AppRouter>(&window, &router); // the previews find the router above them
    // The fourth argument, harbour, is the chat id that the tap's route is built with.
    auto *narrow = place(
        new CachedEventMapWidget(event, QStringLiteral("7"), QStringLiteral("56"), QStringLiteral("harbour"), false));
    // Waiting for a laid-out live map keeps the click from landing on a widget of zero size.
    ASSERT_TRUE(test::eventually([&] { return narrow->liveMap() && narrow->liveMap()->width() > 0; }));
    QTest::mouseClick(narrow->liveMap(), Qt::LeftButton, {}, QPoint(100, 70));
    ASSERT_TRUE(test::eventually([&] { return router.location() == QStringLiteral("/chats/harbour/info/map"); }));

    // Wide, with a right panel: the page goes on top of the panel.
    window.resize(1000, 600);
    auto *stack = new RightPanelStack(new QWidget());
    layout->addWidget(stack);
    stack->show();
    Chat chat = chatWithSquares(7, QStringLiteral("2026-01-02T00:00:00Z"));
    auto *wide = place(new CachedInfoMapWidget(chat, false));
    ASSERT_TRUE(test::eventually([&] { return wide->liveMap() && wide->liveMap()->width() > 0; }));
    ASSERT_GE(window.width(), 800);
    QTest::mouseClick(wide->liveMap(), Qt::LeftButton, {}, QPoint(50, 50));
    // The tap is expected to leave two pages in the stack, the top one built by mapRoute's page
    // for chat 7.
    ASSERT_TRUE(test::eventually([&] { return stack->depth() == 2; }));
    EXPECT_EQ(stack->topPage()->objectName(), QStringLiteral("chatMap-7"));
    // Both are deleted here, while router is still alive, rather than in TearDown after router has
    // left scope.
    delete stack;
    delete navigator;
}

// The length of the run of `color` through the middle of `image`, across (row) or down (column).
int runThroughMiddle(const QImage &image, bool across, const QColor &color)
{
    // Every matching pixel on the line is counted, whether or not the matches touch. On these
    // pictures the dark square is the only dark area, so the count is its size.
    int run = 0;
    const int length = across ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        const QColor c = across ? image.pixelColor(i, image.height() / 2) : image.pixelColor(image.width() / 2, i);
        // A summed channel difference under 40 tolerates the smoothing from scaling. For example,
        // (30, 25, 20) against (20, 20, 20) differs by 15 and counts.
        if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue())
            < 40)
            ++run;
    }
    return run;
}

// Each stored picture is 2W by 400 for a logical W by 200, with an 80 px dark square centred at
// (W, 200). W is 300 or 1100, and the chat id 20 + W keeps the two files apart.
TEST_F(MapPreviewTest, APictureOfAnotherWidthFillsTheBoxWithoutStretching)
{
    // Stored pictures (twice the logical size) narrower and wider than the box: a green field with a dark
    // square in the middle.
    for (const int pictureWidth : { 300, 1100 }) {
        SCOPED_TRACE(pictureWidth);
        const Chat chat = chatWithSquares(20 + pictureWidth, QStringLiteral("2026-01-02T00:00:00Z"));
        ASSERT_TRUE(MapImageCache::cacheDirPath().has_value());
        QImage picture(pictureWidth * 2, 400, QImage::Format_RGB32);
        picture.fill(QColor(0, 160, 0));
        {
            QPainter painter(&picture);
            painter.fillRect(QRect(pictureWidth - 40, 160, 80, 80), QColor(20, 20, 20));
        }
        const QString file = MapImageCache::directory() + QLatin1Char('/')
            + MapImageCache::infoFileName(QString::number(chat.id), QString::number(chat.updatedAt.micros()), false);
        ASSERT_TRUE(picture.save(file));

        auto *preview = place(new CachedInfoMapWidget(chat, false));
        ASSERT_TRUE(test::eventually([&] { return preview->showsPicture(); }));
        // A box exactly as wide as the picture would prove nothing about scaling.
        ASSERT_NE(preview->width(), pictureWidth);
        // The chip is hidden so it cannot cover the pixels sampled below.
        preview->findChild<QWidget *>(QStringLiteral("mapPreviewOpenChip"))->hide();
        const QImage shown = preview->grab().toImage();

        // Filled: the field reaches the middle of every edge (no bands of background).
        for (const QPoint at : { QPoint(1, shown.height() / 2), QPoint(shown.width() - 2, shown.height() / 2),
                 QPoint(shown.width() / 2, 1), QPoint(shown.width() / 2, shown.height() - 2) })
            EXPECT_TRUE(shown.pixelColor(at).green() > 120 && shown.pixelColor(at).red() < 60)
                << at.x() << "," << at.y() << " " << shown.pixelColor(at).name().toStdString();
        // Not stretched: the square stays square.
        const int across = runThroughMiddle(shown, true, QColor(20, 20, 20));
        const int down = runThroughMiddle(shown, false, QColor(20, 20, 20));
        // At least 30 px across shows the square survived scaling. Across and down within 2 px of
        // each other shows that neither axis was stretched more than the other.
        EXPECT_GE(across, 30);
        EXPECT_NEAR(across, down, 2);
        delete preview;
    }
}

} // namespace
} // namespace moxil
