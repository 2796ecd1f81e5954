// The help dialogs: size rules, the tiles' fill by theme, the sections of both helps and the ways to close.

#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/help_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/dialogs/help_section_check.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace moxil;

namespace {

class HelpDialogTest : public ::testing::Test {
protected:
    void SetUp() override { AppLocalizations::load(QStringLiteral("en")); }

    // Called by hand at the end of each looped case as well as by gtest: it dismisses every
    // overlay still open on the window, then runs the pending deferred deletions so nothing from
    // one case lingers into the next.
    void TearDown() override
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(&window))
            overlay->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Processing events after the resize and show lets the window take its new size before any
    // dialog measures it.
    void showWindow(int width, int height)
    {
        window.resize(width, height);
        window.show();
        QCoreApplication::processEvents();
    }

    // Returns null unless exactly one overlay is open, so a leftover dialog from an earlier case
    // fails the caller's ASSERT instead of being read by mistake; events are processed first so
    // the card has its laid-out geometry.
    QWidget *openCard()
    {
        const auto overlays = ModalOverlay::openOverlays(&window);
        if (overlays.size() != 1)
            return nullptr;
        QCoreApplication::processEvents();
        return overlays.first()->findChild<QWidget *>(QStringLiteral("helpDialog"));
    }

    // Sets only the Window and WindowText roles, to a dark or a light pair; the tile test below
    // expects the fill to differ between the two.
    static void useTheme(QWidget &widget, bool dark)
    {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x12, 0x12, 0x12) : QColor(0xFA, 0xFA, 0xFA));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        widget.setPalette(palette);
    }

    QWidget window;
};

TEST_F(HelpDialogTest, WidthFollowsTheWindow)
{
    struct Case {
        int windowWidth;
        int dialogWidth;
    };
    // The cases show two regimes: below a 560 px window the card is the window width minus 32 (500
    // → 468, 559 → 527, 360 → 328), and from 560 up it is fixed at 520 (560 → 520, not 528).
    for (const Case &c : {Case{500, 468}, Case{559, 527}, Case{560, 520}, Case{1280, 520}, Case{360, 328}}) {
        SCOPED_TRACE(c.windowWidth);
        showWindow(c.windowWidth, 900);
        showChatHelpDialog(&window);
        QWidget *card = openCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), c.dialogWidth);
        // The card is centred: for a 500 px window, x = (500 − 468) / 2 = 16.
        EXPECT_EQ(card->x(), (c.windowWidth - c.dialogWidth) / 2);
        // The height is capped at 82% of the window: floor(900 × 0.82) = 738.
        EXPECT_LE(card->height(), std::floor(900 * 0.82));
        EXPECT_GE(card->y(), 24);
        // Closes this case's dialog so the next openCard finds exactly one overlay.
        TearDown();
    }
}

TEST_F(HelpDialogTest, OnALowWindowOnlyTheSectionsScroll)
{
    // At 420 px high the cap is int(420 × 0.82) = 344, too low for all the chat sections, so the
    // overflow must go into the scroll area while the header and footer stay whole.
    showWindow(800, 420);
    showChatHelpDialog(&window);
    QWidget *card = openCard();
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->height(), static_cast<int>(420 * 0.82));
    auto *header = card->findChild<QWidget *>(QStringLiteral("helpDialogHeader"));
    auto *footer = card->findChild<QWidget *>(QStringLiteral("helpDialogFooter"));
    auto *scroll = card->findChild<QScrollArea *>(QStringLiteral("helpDialogScroll"));
    ASSERT_TRUE(header && footer && scroll);
    EXPECT_EQ(header->y(), 0);
    EXPECT_EQ(header->height(), header->heightForWidth(card->width())) << "the header keeps its height";
    // QRect::bottom() is inclusive (y + height − 1), so equality with card height − 1 means the
    // footer sits flush with the card's bottom edge.
    EXPECT_EQ(footer->geometry().bottom(), card->height() - 1);
    EXPECT_TRUE(footer->findChild<QPushButton *>(QStringLiteral("helpDialogGotIt"))->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(HelpDialogTest, ShortHelpIsAsTallAsItsContent)
{
    // A 2000 px window puts the cap at 1640, far above one section, so the card takes its natural
    // height and nothing scrolls.
    showWindow(900, 2000);
    showHelpDialog(&window, QColor(0x1976D2), QStringLiteral("place"), QStringLiteral("Intro"),
                   {{QStringLiteral("star_outline"), QColor(0x2E7D32), QStringLiteral("One"), QStringLiteral("Body")}},
                   QStringLiteral("Title"));
    QWidget *card = openCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
    EXPECT_LT(card->height(), 2000 * 0.82);
    auto *scroll = card->findChild<QScrollArea *>(QStringLiteral("helpDialogScroll"));
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(HelpDialogTest, TilesAreFilledMoreStronglyInADarkTheme)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        useTheme(window, dark);
        showWindow(900, 900);
        showPointsHelpDialog(&window);
        QWidget *card = openCard();
        ASSERT_NE(card, nullptr);
        const auto tiles = card->findChildren<HelpSectionTile *>();
        ASSERT_EQ(tiles.size(), 5);
        for (HelpSectionTile *tile : tiles) {
            // A tolerance of 0.005 allows for 8-bit alpha rounding: 0.10 × 255 = 25.5 is stored as
            // 25 or 26, giving about 0.098 or 0.102.
            EXPECT_NEAR(tile->fillColor().alphaF(), dark ? 0.18 : 0.10, 0.005);
            EXPECT_NEAR(tile->borderColor().alphaF(), 0.25, 0.005);
            // Comparing rgb() ignores alpha, so the tile keeps the section's colour and only its
            // opacity changes.
            EXPECT_EQ(tile->fillColor().rgb(), tile->section().color.rgb());
        }
        TearDown();
    }
}

TEST_F(HelpDialogTest, ChatAndPointsHelpSections)
{
    const AppLocalizations l10n = AppLocalizations::of();
    struct Expected {
        QString title;
        QString body;
        QString icon;
        QRgb color;
    };
    // The tiles are compared by index below, so these lists are in display order and rely on
    // findChildren returning the tiles in the order they were added.
    const QList<Expected> chat{
        {l10n.chatHelpIntroTitle(), l10n.chatHelpIntroBody(), QStringLiteral("chat_bubble_outline"), 0x2E7D32},
        {l10n.chatHelpLevelsTitle(), l10n.chatHelpLevelsBody(), QStringLiteral("trending_up"), 0xEF6C00},
        {l10n.chatHelpCaptureTitle(), l10n.chatHelpCaptureBody(), QStringLiteral("outlined_flag"), 0xC62828},
        {l10n.chatHelpImmunityTitle(), l10n.chatHelpImmunityBody(), QStringLiteral("shield"), 0x1565C0},
        {l10n.chatHelpCostsTitle(), l10n.chatHelpCostsBody(), QStringLiteral("monetization_on"), 0xB8860B},
        {l10n.chatHelpLevelDropTitle(), l10n.chatHelpLevelDropBody(), QStringLiteral("trending_down"), 0x6A1B9A},
        {l10n.chatHelpNicknameTitle(), l10n.chatHelpNicknameBody(), QStringLiteral("badge"), 0x00838F},
    };
    const QList<Expected> points{
        {l10n.pointsHelpIntroTitle(), l10n.pointsHelpIntroBody(), QStringLiteral("storefront"), 0x1976D2},
        {l10n.pointsHelpLifespanTitle(), l10n.pointsHelpLifespanBody(), QStringLiteral("schedule"), 0xEF6C00},
        {l10n.pointsHelpEventsTitle(), l10n.pointsHelpEventsBody(), QStringLiteral("event"), 0xC2185B},
        {l10n.pointsHelpPricingTitle(), l10n.pointsHelpPricingBody(), QStringLiteral("payments"), 0xB8860B},
        {l10n.pointsHelpCheckinsTitle(), l10n.pointsHelpCheckinsBody(), QStringLiteral("star_outline"), 0x2E7D32},
    };
    struct Help {
        void (*open)(QWidget *);
        QString title;
        QList<Expected> sections;
    };
    showWindow(900, 900);
    for (const Help &help : {Help{showChatHelpDialog, l10n.chatHelpTitle(), chat},
                             Help{showPointsHelpDialog, l10n.pointsHelpTitle(), points}}) {
        SCOPED_TRACE(help.title.toStdString());
        help.open(&window);
        QWidget *card = openCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("helpDialogTitle"))->text(), help.title);
        const auto tiles = card->findChildren<HelpSectionTile *>();
        ASSERT_EQ(tiles.size(), help.sections.size());
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const HelpSection &section = tiles.at(i)->section();
            EXPECT_EQ(section.title, help.sections.at(i).title);
            EXPECT_EQ(section.body, help.sections.at(i).body);
            EXPECT_EQ(section.icon, help.sections.at(i).icon);
            // rgb() gives 0xAARRGGBB with alpha forced to 0xFF; masking with 0xFFFFFF leaves only
            // the colour to compare with the table.
            EXPECT_EQ(section.color.rgb() & 0xFFFFFF, help.sections.at(i).color);
            if (i > 0) {
                // The gap between tiles is the next tile's y minus the previous tile's inclusive
                // bottom minus 1: a bottom at 99 and a next y at 114 give 114 − 99 − 1 = 14.
                EXPECT_EQ(tiles.at(i)->y() - tiles.at(i - 1)->geometry().bottom() - 1, 14);
            }
        }
        TearDown();
    }
}

// In the smallest window every label of every section gets the height its text needs at the width it is given,
// in a language with longer words and in a right-to-left one too; the list scrolls for what does not fit.
TEST_F(HelpDialogTest, EverySectionShowsItsWholeTextInTheSmallestWindow)
{
    // Applies the light app theme to the whole application before anything is measured.
    AppTheme::apply(*qApp, false);
    struct Help {
        const char *name;
        void (*open)(QWidget *);
        qsizetype sections;
    };
    for (const char *language : {"en", "de", "ar"}) {
        for (const Help &help : {Help{"chat", showChatHelpDialog, 7}, Help{"points", showPointsHelpDialog, 5}}) {
            SCOPED_TRACE(std::string(help.name) + " help in " + language);
            AppLocalizations::load(QString::fromLatin1(language));
            // Arabic gives a right-to-left layout here, so the labels are also measured in
            // mirrored geometry.
            window.setLayoutDirection(LocaleService::layoutDirection(QString::fromLatin1(language)));
            // 360×560 is the smallest window this sweep covers.
            showWindow(360, 560);
            help.open(&window);
            QWidget *card = openCard();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->findChildren<HelpSectionTile *>().size(), help.sections);
            // Each fault becomes its own failure, so every cut section is reported and not just
            // the first one.
            for (const QString &fault : test::helpSectionFaults(*card))
                ADD_FAILURE() << fault.toStdString();
            TearDown();
        }
    }
    // Restores English, since load changed the strings for whatever runs next.
    AppLocalizations::load(QStringLiteral("en"));
}

TEST_F(HelpDialogTest, CloseGotItAndAClickOutsideEachClose)
{
    showWindow(900, 900);
    // At 900 px wide the card starts at x = (900 − 520) / 2 = 190, so the click at (4, 4) on the
    // overlay falls outside it.
    for (const char *how : {"close", "gotIt", "outside"}) {
        SCOPED_TRACE(how);
        showChatHelpDialog(&window);
        QWidget *card = openCard();
        ASSERT_NE(card, nullptr);
        // The overlay is taken before the click because, once it closes, openOverlays is empty.
        ModalOverlay *overlay = ModalOverlay::openOverlays(&window).first();
        if (QLatin1String(how) == QLatin1String("close"))
            QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("helpDialogClose")), Qt::LeftButton);
        else if (QLatin1String(how) == QLatin1String("gotIt"))
            QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("helpDialogGotIt")), Qt::LeftButton);
        else
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());
        // Runs the deferred deletions before the next way reopens the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
