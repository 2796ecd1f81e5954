// The parts of the chat territory map that decide texts and offers: date texts, the actions table, the
// confirmation dialogs and the marker colours.

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/territory/square_actions_panel.h"
#include "presentation/pages/territory/territory_date_format.h"
#include "presentation/pages/territory/territory_dialogs.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/square_markers.h"
#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// Tests the pure pieces behind the territory map: formatTerritoryDate against fixed clocks, action
// entries and offers from square flags and chat actions, the three confirmation dialogs, and
// marker colours and painting. The dialogs are shown into a window with an event sink that records
// what they send. at turns a QDateTime into a DateTime of the same instant, flagged UTC or local,
// so both forms of one instant can be compared. squareWith starts from one square (id s1, centre
// 50.505, 30.515, 0.01° outline) and lets each case change only the fields it needs.
DateTime at(const QDateTime &time, bool utc)
{
    return DateTime::fromMillis(time.toMSecsSinceEpoch(), utc);
}

TEST(TerritoryDateFormat, AheadAndPastInLocalTime)
{
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("en"));
    // A fixed local noon keeps "30 minutes ago" on the same day.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0, 0), Qt::LocalTime);
    struct Case {
        const char *name;
        QDateTime date;
        QString expected;
    };
    const QDateTime halfHourAgo = now.addSecs(-30 * 60);
    const QDateTime inTwoDays = now.addSecs(2 * 86400 + 3600);
    // A past time on the same day shows HH:mm, and an earlier day shows dd.MM.yyyy. Ahead by under
    // an hour shows whole minutes, rounded down (90 s gives 1 min). Ahead by under a day shows
    // whole hours (5 h 30 gives 5 h). A day or more ahead shows the target date. 500 ms ahead
    // counts as now and shows the time of day.
    const QList<Case> cases = {
        { "30 minutes ago: the time of day", halfHourAgo, halfHourAgo.toString(QStringLiteral("HH:mm")) },
        { "3 days ago: the date", now.addDays(-3), QStringLiteral("07.03.2026") },
        { "in 90 seconds: whole minutes", now.addSecs(90), l10n.minutesShort(1) },
        { "in 5 h 30: whole hours", now.addSecs(5 * 3600 + 30 * 60), l10n.hoursShort(5) },
        { "in 2 days 1 hour: until the date", inTwoDays,
            l10n.daysUntilDate(inTwoDays.toString(QStringLiteral("dd.MM.yyyy"))) },
        { "half a second ahead counts as now", now.addMSecs(500), now.addMSecs(500).toString(QStringLiteral("HH:mm")) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // UTC and local values of the same instant read the same: the local wall clock is shown.
        EXPECT_EQ(formatTerritoryDate(at(c.date, true), now, l10n), c.expected);
        EXPECT_EQ(formatTerritoryDate(at(c.date, false), now, l10n), c.expected);
    }
    // Pins the English texts, so the expectations above are checked against fixed words and not
    // only against the same calls.
    EXPECT_EQ(l10n.minutesShort(1), QStringLiteral("1 min"));
    EXPECT_EQ(l10n.hoursShort(5), QStringLiteral("5 h"));
}

TEST(TerritoryDateFormat, UtcValueShownInLocalTime)
{
    qputenv("TZ", "Asia/Tokyo"); // UTC+9 without summer time
    tzset();
    const AppLocalizations l10n = AppLocalizations::load(QStringLiteral("en"));
    const std::optional<DateTime> checkin = DateTime::parseIso(QStringLiteral("2026-03-10T03:00:00Z"));
    ASSERT_TRUE(checkin);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(checkin->toMillis() + 30 * 60 * 1000);
    // 03:00 UTC plus nine hours reads 12:00 on the local clock, half an hour before now.
    EXPECT_EQ(formatTerritoryDate(*checkin, now, l10n), QStringLiteral("12:00"));
    // Restored so later tests run in the machine's own time zone.
    qunsetenv("TZ");
    tzset();
}

TerritorySquare squareWith(std::function<void(TerritorySquare &)> change)
{
    TerritorySquare square;
    square.id = QStringLiteral("s1");
    square.latitude = 50.505;
    square.longitude = 30.515;
    square.vertices = { { 50.5, 30.51 }, { 50.51, 30.51 }, { 50.51, 30.52 }, { 50.5, 30.52 } };
    change(square);
    return square;
}

// Writes entries as "name cost" joined by ", ", for example "attack 4". An empty list gives an
// empty string, matching the cases with no offer. Any action other than upgrade and add reads as
// attack.
QString describe(const QList<SquareActionEntry> &entries)
{
    QStringList parts;
    for (const SquareActionEntry &entry : entries) {
        const char *name = entry.action == SquareAction::upgrade ? "upgrade"
            : entry.action == SquareAction::add                  ? "add"
                                                                 : "attack";
        parts << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(entry.cost);
    }
    return parts.join(QStringLiteral(", "));
}

TEST(SquareActions, EntriesByFlags)
{
    // Built from the current clock, as squareActionEntries gets no time argument.
    const DateTime future = DateTime::fromMillis(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, true);
    const DateTime past = DateTime::fromMillis(QDateTime::currentMSecsSinceEpoch() - 1000, true);
    struct Case {
        const char *name;
        TerritorySquare square;
        QString expected;
    };
    // Upgrade costs the level (3 gives 3), attack costs level + 1 (3 gives 4), and add costs 1.
    // Several cases get no entry: another chat's neighbour, an attackable square under attack, a
    // running immunity, and a square that is not adjacent.
    const QList<Case> cases = {
        { "own level 3: upgrade costs the level", squareWith([](auto &s) {
             s.isOwned = true;
             s.level = 3;
         }),
            "upgrade 3" },
        { "free neighbour: add costs 1", squareWith([](auto &s) { s.isAdjacent = true; }), "add 1" },
        { "enemy level 3: attack costs 4", squareWith([](auto &s) {
             s.isAdjacent = true;
             s.isAttackable = true;
             s.chatId = "7";
             s.level = 3;
         }),
            "attack 4" },
        { "attackable and under attack: nothing", squareWith([](auto &s) {
             s.isAttackable = true;
             s.isUnderAttack = true;
         }),
            "" },
        { "neighbour of another chat: no add", squareWith([](auto &s) {
             s.isAdjacent = true;
             s.chatId = "7";
         }),
            "" },
        { "immune neighbour: no add", squareWith([future](auto &s) {
             s.isAdjacent = true;
             s.attackImmunityUntil = future;
         }),
            "" },
        { "immunity over: add again", squareWith([past](auto &s) {
             s.isAdjacent = true;
             s.attackImmunityUntil = past;
         }),
            "add 1" },
        { "not adjacent: nothing", squareWith([](auto &) {}), "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(squareActionEntries(c.square)), c.expected);
        // The panel shows its heading only when there is at least one entry.
        SquareActionsPanel panel(c.square);
        EXPECT_EQ(
            panel.findChild<QLabel *>(QStringLiteral("availableActionsHeading")) != nullptr, !c.expected.isEmpty());
    }
}

TEST(SquareActions, OfferedToOwnerOrTerritoryManager)
{
    struct Case {
        QString role;
        bool canManageTerritory;
        bool offered;
    };
    // The owner is offered actions even without the right, admins and members only with it, and a
    // guest without it is not.
    const QList<Case> cases = {
        { "owner", false, true },
        { "admin", true, true },
        { "member", true, true },
        { "admin", false, false },
        { "member", false, false },
        { "guest", false, false },
    };
    for (const Case &c : cases) {
        ChatActions actions;
        actions.role = c.role;
        actions.canManageTerritory = c.canManageTerritory;
        EXPECT_EQ(offersTerritoryActions(actions), c.offered) << c.role.toStdString() << c.canManageTerritory;
    }
}

class TerritoryDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        window.resize(600, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Overlays a test left open are dismissed before checking that detached tasks have ended.
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(&window))
            overlay->dismiss();
        EXPECT_TRUE(test::detachedTasksEnded());
    }

    QWidget *dialog(const QString &name) const { return window.findChild<QWidget *>(name); }
    // Text of the dialog's numbered line label, or an empty string when that label is absent.
    QString line(const QString &dialogName, int index) const
    {
        auto *label = dialog(dialogName)->findChild<QLabel *>(QStringLiteral("dialogLine%1").arg(index));
        return label ? label->text() : QString();
    }
    void press(const QString &dialogName, const char *button)
    {
        auto *target = dialog(dialogName)->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton);
        // Runs queued work so that the sink has received any event before the test reads sent.
        ASSERT_TRUE(test::drainQueued());
    }

    QWidget window;
    QList<TerritoryManagementEvent> sent;
    // Collects, in order, each event the dialogs send.
    TerritoryEventSink sink = [this](TerritoryManagementEvent event) { sent << event; };
};

TEST_F(TerritoryDialogs, AttackWithoutChatNameAsksAboutTheEnemy)
{
    const AppLocalizations l10n = AppLocalizations::of();
    const TerritorySquare square = squareWith([](auto &s) {
        s.isAttackable = true;
        s.level = 3;
        s.id = "s9";
    });
    // Without chatName the question names the generic enemy. dialogLine1 to 3 hold the question,
    // the level and the cost, which is 4 for level 3.
    showAttackConfirmDialog(&window, square, sink);
    ASSERT_TRUE(dialog("attackSquareDialog"));
    EXPECT_EQ(line("attackSquareDialog", 1), l10n.attackTerritoryQuestion(l10n.territoryEnemy()));
    EXPECT_EQ(line("attackSquareDialog", 2), l10n.enemySquareLevel(3));
    EXPECT_EQ(line("attackSquareDialog", 3), l10n.attackCostDialog(4));
    press("attackSquareDialog", "dialogConfirm");
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(std::holds_alternative<AttackSquareEvent>(sent[0]));
    EXPECT_EQ(std::get<AttackSquareEvent>(sent[0]).squareId, QStringLiteral("s9"));

    // With a name, the question names the chat.
    TerritorySquare named = square;
    named.chatName = QStringLiteral("Harbour");
    showAttackConfirmDialog(&window, named, sink);
    EXPECT_EQ(line("attackSquareDialog", 1), l10n.attackTerritoryQuestion(QStringLiteral("Harbour")));
}

// Taking a square from another chat cannot be undone: Enter on the fresh question cancels it; the attack needs
// Tab to its answer, then Enter.
TEST_F(TerritoryDialogs, EnterOnAFreshAttackQuestionSendsNothing)
{
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const TerritorySquare square = squareWith([](auto &s) {
        s.isAttackable = true;
        s.level = 1;
        s.id = "s4";
    });
    // Shows a new attack dialog and waits until focus is inside it, so the key presses reach the
    // dialog.
    const auto openFresh = [&] {
        showAttackConfirmDialog(&window, square, sink);
        QWidget *shown = dialog("attackSquareDialog");
        return shown && test::eventually([&] { return shown->isAncestorOf(QApplication::focusWidget()); });
    };
    ASSERT_TRUE(openFresh());
    // Initial focus is not on the confirm button, so Enter cannot confirm the attack.
    EXPECT_NE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogConfirm"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::drainQueued());
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_TRUE(test::eventually([&] { return ModalOverlay::openOverlays(&window).isEmpty(); }));

    ASSERT_TRUE(openFresh());
    // One Tab moves focus from the initial widget to confirm.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("dialogConfirm"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::drainQueued());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(std::holds_alternative<AttackSquareEvent>(sent[0]));
}

TEST_F(TerritoryDialogs, SquareWithoutIdSendsNothing)
{
    const TerritorySquare square = squareWith([](auto &s) {
        s.id.reset();
        s.isOwned = true;
        s.level = 2;
    });
    // The upgrade cost equals the level, 2 here.
    showUpgradeConfirmDialog(&window, square, sink);
    EXPECT_EQ(line("upgradeSquareDialog", 3), AppLocalizations::of().upgradeCostDialog(2));
    press("upgradeSquareDialog", "dialogConfirm");
    // Both confirms close their dialog, yet neither sends an event without an id.
    showAttackConfirmDialog(&window, square, sink);
    press("attackSquareDialog", "dialogConfirm");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty()) << "both dialogs closed";

    // Adding needs no id: the centre travels.
    showAddSquareConfirmDialog(&window, square, sink);
    // Add shows the centre with four decimals and sends lat and lng, so a missing id does not
    // block it.
    EXPECT_EQ(line("addSquareDialog", 2),
        AppLocalizations::of().squareCoordinates(QStringLiteral("50.5050"), QStringLiteral("30.5150")));
    // Cancel closes the dialog without sending.
    press("addSquareDialog", "dialogCancel");
    EXPECT_TRUE(sent.isEmpty());
    showAddSquareConfirmDialog(&window, square, sink);
    press("addSquareDialog", "dialogConfirm");
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(std::holds_alternative<AddSquareEvent>(sent[0]));
    EXPECT_EQ(std::get<AddSquareEvent>(sent[0]).lat, 50.505);
    EXPECT_EQ(std::get<AddSquareEvent>(sent[0]).lng, 30.515);
}

TEST(SquareMarkers, ColoursAndBadInput)
{
    // territoryColor parses a hex text, and unreadable or empty input both give the same fallback.
    EXPECT_EQ(territoryColor(QStringLiteral("#4CAF50")), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(territoryColor(QStringLiteral("not a colour")), QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(territoryColor(QString()), QColor(0x21, 0x96, 0xF3));

    const DateTime future = DateTime::fromMillis(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, true);
    struct Case {
        const char *name;
        TerritorySquare square;
        QString colour;
    };
    // otherSquareLook picks the colour by state. A free square and a free immune square get fixed
    // colours. Another chat's square gets its chat colour when set and a fixed colour otherwise.
    const QList<Case> cases = {
        { "free", squareWith([](auto &) {}), "#34C759" },
        { "free and immune", squareWith([future](auto &s) { s.attackImmunityUntil = future; }), "#007AFF" },
        { "enemy without colour", squareWith([](auto &s) { s.chatId = "7"; }), "#FF3B30" },
        { "enemy with colour", squareWith([](auto &s) {
             s.chatId = "7";
             s.chatColor = "#123456";
         }),
            "#123456" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(otherSquareLook(c.square).colorText, c.colour) << c.name;

    // Unreadable colours paint without failing, in the fallback blue.
    QImage image(52, 52, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const TerritorySquare broken = squareWith([](auto &s) {
        s.chatColor = "#zzz";
        s.isAttackable = true;
    });
    // Both marker painters get unreadable colours, and together they must leave pixels on the
    // image.
    paintOtherSquareMarker(painter, QRectF(0, 0, 52, 52), broken, true);
    paintOwnSquareMarker(painter, QRectF(0, 0, 52, 52), broken, QStringLiteral("bad"), QString(),
        territoryColor(QStringLiteral("bad")), false);
    painter.end();
    bool painted = false;
    // Stops at the first pixel with non-zero alpha.
    for (int y = 0; y < image.height() && !painted; ++y)
        for (int x = 0; x < image.width() && !painted; ++x)
            painted = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(painted);
}

} // namespace
} // namespace moxil
