// The create sheet: its look, and the choice between the right-hand panel and a route, made by the layout the
// window is in when an entry is chosen.

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_placeholder.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/pages/map/panel_map_page.h"
#include "presentation/shell/create_sheet.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/desktop_app_bar_buttons.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace moxil;

namespace {

// Three rounds let events posted while other events are handled run as well. The deferred deletes
// then remove widgets scheduled with deleteLater before the next check.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class CreateSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English is loaded so the entry labels can be compared with the localisation strings.
        AppLocalizations::load(QStringLiteral("en"));
        // The panel controller is a single shared instance. It is cleared here and in TearDown so
        // one test's panel state does not reach the next.
        RightPanelController::instance()->clearSelection();
    }

    void TearDown() override
    {
        // The layout is destroyed first, so settle also runs the deferred deletions it causes.
        layout.reset();
        settle();
        RightPanelController::instance()->clearSelection();
    }

    // The height is fixed at 700, and the width chooses the arrangement. These tests treat 800 and
    // wider as wide (panel) and 799 and narrower as narrow (route).
    void showLayout(int width)
    {
        auto *page = new QWidget();
        page->setObjectName(QStringLiteral("tabPage"));
        layout = std::make_unique<MainLayout>(page, 0, nullptr);
        layout->resize(width, 700);
        layout->show();
        settle();
    }

    // Found by object name, because the page is handed over to MainLayout.
    QWidget *tabPage() const { return layout->findChild<QWidget *>(QStringLiteral("tabPage")); }

    QAbstractButton *entry(const char *name) const
    {
        const auto overlays = ModalOverlay::openOverlays(layout.get());
        // Returns null unless exactly one overlay is open, so a second overlay makes the following
        // ASSERT_NE fail.
        return overlays.size() == 1 ? overlays.first()->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    }

    std::unique_ptr<MainLayout> layout;
};

TEST_F(CreateSheetTest, SheetSitsAtTheBottomWithTwoEntries)
{
    showLayout(1000);
    showCreateBottomSheet(tabPage());
    const auto overlays = ModalOverlay::openOverlays(layout.get());
    ASSERT_EQ(overlays.size(), 1);
    auto *sheet = overlays.first()->findChild<QWidget *>(QStringLiteral("createSheet"));
    ASSERT_NE(sheet, nullptr);
    // A sheet flush with the bottom edge has bottom() equal to height minus 1: 699 for a height of
    // 700.
    EXPECT_EQ(sheet->geometry().bottom(), layout->height() - 1);
    const AppLocalizations l10n = AppLocalizations::of();
    ASSERT_NE(entry("createChatEntry"), nullptr);
    ASSERT_NE(entry("createPointEntry"), nullptr);
    EXPECT_EQ(entry("createChatEntry")->text(), l10n.createChat());
    EXPECT_EQ(entry("createPointEntry")->text(), l10n.createPoint());
    EXPECT_LT(entry("createChatEntry")->y(), entry("createPointEntry")->y());

    // The point (5, 5) lies on the overlay above the sheet.
    QTest::mouseClick(overlays.first(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ModalOverlay::openOverlays(layout.get()).isEmpty()) << "a click above the sheet closes it";
}

TEST_F(CreateSheetTest, WideWindowOpensTheChoiceInThePanel)
{
    struct Case {
        const char *entry;
        const char *page;
    };
    // Each case calls showLayout, which replaces the previous layout with a fresh one.
    for (const Case &c : {Case{"createChatEntry", "chatCreatePage"}, Case{"createPointEntry", "pointCreateMapPage"}}) {
        SCOPED_TRACE(c.entry);
        showLayout(800);
        // A general page is placed in the panel first, so the test can see it replaced: depth 1
        // and no chat id afterwards.
        RightPanelController::instance()->replaceWith(new QWidget(), QStringLiteral("general"));
        // The location is recorded to prove that choosing an entry does not navigate.
        const QString location = appRouter().location();
        showCreateBottomSheet(tabPage());
        ASSERT_NE(entry(c.entry), nullptr);
        QTest::mouseClick(entry(c.entry), Qt::LeftButton);
        settle();
        EXPECT_TRUE(ModalOverlay::openOverlays(layout.get()).isEmpty());
        EXPECT_EQ(RightPanelController::instance()->chatId(), std::nullopt);
        ASSERT_NE(layout->rightPanel(), nullptr);
        // Depth 1: the create page replaces what was in the panel instead of stacking on top of
        // it.
        EXPECT_EQ(layout->rightPanel()->depth(), 1);
        EXPECT_EQ(layout->rightPanel()->topPage()->objectName(), QLatin1String(c.page));
        EXPECT_EQ(appRouter().location(), location) << "no route on a wide window";
    }
}

// The layout at the moment an entry is chosen decides, whatever it was when the sheet opened: narrowed while
// open, the entry goes to its route; widened while open, it opens on the panel.
TEST_F(CreateSheetTest, TheLayoutWhenAnEntryIsChosenDecides)
{
    struct Case {
        const char *entry;
        const char *route;
        const char *page;
    };
    for (const Case &c : { Case { "createChatEntry", "chat-create", "chatCreatePage" },
             Case { "createPointEntry", "point-create-map", "pointCreateMapPage" } }) {
        SCOPED_TRACE(c.entry);
        {
            SCOPED_TRACE("narrowed while open");
            showLayout(1000);
            // A known starting route, so the click's navigation shows up as a change of location.
            appRouter().go(QStringLiteral("/chats"));
            showCreateBottomSheet(tabPage());
            // The window narrows to 700 after the sheet is open; the test needs the choice to
            // follow the current width.
            layout->resize(700, 700);
            settle();
            ASSERT_NE(entry(c.entry), nullptr);
            // The spy is attached after the resize, so it only sees the navigation caused by the
            // click.
            QSignalSpy locations(&appRouter(), &AppRouter::locationChanged);
            QTest::mouseClick(entry(c.entry), Qt::LeftButton);
            settle();
            EXPECT_TRUE(ModalOverlay::openOverlays(layout.get()).isEmpty());
            ASSERT_GE(locations.size(), 1);
            EXPECT_EQ(locations.first().first().toString(), appRouter().namedLocation(QLatin1String(c.route)));
            EXPECT_EQ(layout->rightPanel(), nullptr);
        }
        {
            SCOPED_TRACE("widened while open");
            // The window starts at 799, just narrow, and widens to 1000 while the sheet is open.
            showLayout(799);
            appRouter().go(QStringLiteral("/chats"));
            showCreateBottomSheet(tabPage());
            layout->resize(1000, 700);
            settle();
            ASSERT_NE(entry(c.entry), nullptr);
            QTest::mouseClick(entry(c.entry), Qt::LeftButton);
            settle();
            EXPECT_TRUE(ModalOverlay::openOverlays(layout.get()).isEmpty());
            ASSERT_NE(layout->rightPanel(), nullptr);
            EXPECT_EQ(layout->rightPanel()->topPage()->objectName(), QLatin1String(c.page));
            EXPECT_EQ(appRouter().location(), QStringLiteral("/chats")) << "no route on a wide window";
        }
    }
}

TEST_F(CreateSheetTest, DesktopButtonsOpenTheSheetAndTheMap)
{
    showLayout(1000);
    // The buttons are parented into the layout's page, so the sheet they open counts among the
    // layout's overlays.
    auto *create = new DesktopCreateButton(tabPage());
    auto *map = new DesktopMapButton(tabPage());
    create->show();
    map->show();
    settle();
    ASSERT_TRUE(create->isActionShown());
    // Outside a layout of their own, the bar's actions take the size their buttons ask for.
    create->adjustSize();
    map->adjustSize();
    // The map button is placed to the right of the create button, so the two do not overlap and
    // each click reaches its own button.
    map->move(create->width(), 0);
    QTest::mouseClick(create->button(), Qt::LeftButton);
    ASSERT_EQ(ModalOverlay::openOverlays(layout.get()).size(), 1);
    // The sheet is closed before the map click, so its overlay cannot catch that click.
    ModalOverlay::openOverlays(layout.get()).first()->dismiss();

    RightPanelController::instance()->replaceWith(new QWidget(), QStringLiteral("general"));
    QTest::mouseClick(map->button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(RightPanelController::instance()->chatId(), std::nullopt);
    auto *page = layout->rightPanel()->topPage()->findChild<MapPage *>();
    ASSERT_NE(page, nullptr);
    // Opened from the bar with no tag, the map page has no initial tag.
    EXPECT_EQ(page->initialTag(), std::nullopt);
}

} // namespace

// The entry's icon circle stands at the leading edge with the label right beside it, in both directions.
TEST_F(CreateSheetTest, EntriesMirrorInRightToLeft)
{
    // The expected fill of the chat entry's circle.
    const QColor chatCircle(0x21, 0x96, 0xF3);
    // Each direction gets a fresh layout; the layout is reset at the end of the loop body.
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right-to-left" : "left-to-right");
        showLayout(1000);
        layout->setLayoutDirection(direction);
        showCreateBottomSheet(tabPage());
        settle();
        QAbstractButton *chat = entry("createChatEntry");
        ASSERT_NE(chat, nullptr);
        ASSERT_EQ(chat->layoutDirection(), direction);
        const QImage image = chat->grab().toImage();
        const int y = image.height() / 2;
        // The circle's centre, and a point inside it clear of the white icon in its middle.
        const int leading = direction == Qt::RightToLeft ? image.width() - 1 - 36 : 36;
        const int inCircle = direction == Qt::RightToLeft ? image.width() - 1 - 20 : 20;
        EXPECT_EQ(image.pixelColor(inCircle, y).rgb(), chatCircle.rgb());
        // The mirrored point on the trailing side must not have the circle's colour, so a circle
        // drawn on the wrong side fails.
        EXPECT_NE(image.pixelColor(image.width() - 1 - inCircle, y).rgb(), chatCircle.rgb());

        // The label's ink: columns that differ from the background, outside the circle.
        const QRgb background = image.pixel(direction == Qt::RightToLeft ? 2 : image.width() - 3, 2);
        // A pixel counts as ink only when some channel differs by more than 96. Faint
        // anti-aliasing and slight shading are therefore not taken for the label.
        auto differs = [background](QRgb pixel) {
            return std::max({std::abs(qRed(pixel) - qRed(background)), std::abs(qGreen(pixel) - qGreen(background)),
                             std::abs(qBlue(pixel) - qBlue(background)), std::abs(qAlpha(pixel) - qAlpha(background))})
                > 96;
        };
        int inkFrom = image.width();
        int inkTo = -1;
        for (int x = 0; x < image.width(); ++x) {
            // Columns within 22 px of the circle's centre are skipped: the 20 px radius plus 2 px
            // for its anti-aliased edge.
            if (std::abs(x - leading) <= 22)
                continue;
            // A column counts as ink when any of its rows differs, so the scan stops at the first
            // such row.
            for (int row = 0; row < image.height(); ++row) {
                if (differs(image.pixel(x, row))) {
                    inkFrom = std::min(inkFrom, x);
                    inkTo = std::max(inkTo, x);
                    break;
                }
            }
        }
        ASSERT_GE(inkTo, 0) << "no label drawn";
        // The gap between circle (40 px at 16 px from the edge) and label is 17 px, plus the glyph's side bearing.
        const int gap = direction == Qt::RightToLeft ? (image.width() - 1 - 56) - inkTo : inkFrom - 56;
        EXPECT_GE(gap, 10);
        EXPECT_LE(gap, 24);

        // The sheet is dismissed and the layout destroyed, so the next direction starts from
        // nothing.
        ModalOverlay::openOverlays(layout.get()).first()->dismiss();
        layout.reset();
        settle();
    }
}

// The arrow keys go between the entries as Tab does, in both directions: Down to the next, Up to the one before.
TEST_F(CreateSheetTest, ArrowKeysMoveBetweenTheEntries)
{
    showLayout(1000); // three entries
    // The window is made active so the focus can be set and key clicks reach the focused entry.
    QApplication::setActiveWindow(layout.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(layout.get()));
    showCreateBottomSheet(tabPage());
    settle();
    QAbstractButton *chat = entry("createChatEntry");
    QAbstractButton *point = entry("createPointEntry");
    QAbstractButton *direct = entry("newDirectMessageEntry");
    ASSERT_TRUE(chat && point && direct);
    chat->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_TRUE(chat->hasFocus());

    const struct {
        Qt::Key key;
        QAbstractButton *then;
    } steps[] = { { Qt::Key_Down, point }, { Qt::Key_Down, direct }, { Qt::Key_Up, point }, { Qt::Key_Up, chat } };
    for (const auto &step : steps) {
        // The key goes to whatever holds the focus now, so each step starts where the previous one
        // ended.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), step.then)
            << (step.key == Qt::Key_Down ? "Down" : "Up") << " to " << step.then->objectName().toStdString();
    }
    ModalOverlay::openOverlays(layout.get()).first()->dismiss();
}
