/*
 * Tests the map check-in dialog from its start to its answer. The fixture opens it through
 * showCheckinDialog over a fresh window, waits for the day's count to load, and works it through
 * named child widgets. The answer lands in result through keep(). The fake backend is scripted per
 * test: it serves GET /checkins/today for the usage line and POST /checkins for the check-in, and
 * can hold a request to keep a check-in running. Each round must see result filled and the dialog
 * gone before the next open, since open() finds the first dialog under the window.
 */
#include "core/theme/app_theme.h"
#include "core/utils/errors.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "presentation/pages/map/checkin_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/map/map_screen_fixture.h"
#include "presentation/widgets/progress_indicator.h"
#include "ui/support/dismiss_gestures.h"
#include "ui/support/painted_colors.h"
#include "ui/support/saved_app_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace moxil {
namespace {

// Awaits the dialog's task and writes its boolean answer to out, so a test can poll for the answer
// while the event loop runs; out stays empty until the dialog's coroutine finishes.
QCoro::Task<void> keep(QCoro::Task<bool> task, std::optional<bool> *out)
{
    *out = co_await std::move(task);
}

class CheckinDialogTest : public test::MapScreenTest {
protected:
    // Each test starts with a shown 900 by 700 window as the dialog's parent; a test that needs
    // another size resizes it before opening.
    void SetUp() override
    {
        MapScreenTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
    }
    void TearDown() override
    {
        // Destroys the window, and any dialog still open under it, before the base fixture's own
        // teardown runs.
        window.reset();
        MapScreenTest::TearDown();
    }

    QList<Chat> chats(int count)
    {
        // Chat i gets id 10 + i and name "Chat i", so a dialog with three chats offers ids 11, 12
        // and 13.
        QList<Chat> list;
        for (int i = 1; i <= count; ++i)
            list << Chat::fromJson(test::chatJson(10 + i, QStringLiteral("Chat %1").arg(i).toUtf8().constData()));
        return list;
    }

    _CheckinDialog *open(int chatCount)
    {
        // Replaces any earlier task; tests only call open again once the previous dialog has
        // answered.
        running = keep(showCheckinDialog(window.get(), chats(chatCount), 55.75123, 37.61987), &result);
        // Returns null when no dialog appeared; callers assert on that before touching it.
        auto *dialog = window->findChild<_CheckinDialog *>();
        if (dialog) {
            // Waits for the GET /checkins/today reply, or its failure, to settle, so the usage
            // line and paid warning are final when the test reads them.
            EXPECT_TRUE(test::eventually([&] { return !dialog->isCountLoading(); }));
        }
        return dialog;
    }

    // The answered dialog has gone with its overlay, so the next one opened is the one found.
    bool dialogGone() const
    {
        return test::eventually([this] { return window->findChild<_CheckinDialog *>() == nullptr; });
    }

    template<typename W> W *child(_CheckinDialog *dialog, const char *name)
    {
        // Looks up by object name through every level under the dialog and gives null when no
        // child has that name, which tests use to prove a widget is absent.
        return dialog->findChild<W *>(QString::fromLatin1(name));
    }

    // Parent of every dialog a test opens; destroying it is how one test closes the page under an
    // open dialog.
    std::unique_ptr<QWidget> window;
    // Empty while the dialog has not answered; tests reset it after each answer so the next round
    // starts unanswered.
    std::optional<bool> result;
    // Holds the task made by keep for the dialog that is open.
    std::optional<QCoro::Task<void>> running;
};

// Each case scripts the count reply, opens a one-chat dialog, checks the usage line, its colour
// and the paid warning, then cancels.
TEST_F(CheckinDialogTest, UsageLineTable)
{
    struct Case {
        const char *name;
        test::json reply;
        QString usage;
        bool paid;
    };
    // The line never shows more than the limit: a count of 7 against 5 reads "Used 5 of 5". A
    // check-in is paid once the count reaches the limit, so 5 of 5 is paid but 4 of 5 is not, and
    // a missing limit counts as 5.
    const Case cases[] = {
        { "count above the limit", { { "daily_count", 7 }, { "daily_free_limit", 5 } }, "Used 5 of 5 free check-ins",
            true },
        { "count at the limit", { { "daily_count", 5 }, { "daily_free_limit", 5 } }, "Used 5 of 5 free check-ins",
            true },
        { "one below the limit", { { "daily_count", 4 }, { "daily_free_limit", 5 } }, "Used 4 of 5 free check-ins",
            false },
        { "limit missing", { { "daily_count", 2 } }, "Used 2 of 5 free check-ins", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("GET", QStringLiteral("/checkins/today"), 200, c.reply);
        _CheckinDialog *dialog = open(1);
        ASSERT_NE(dialog, nullptr);
        auto *usage = child<QLabel>(dialog, "checkinUsage");
        EXPECT_EQ(usage->text(), c.usage);
        EXPECT_TRUE(usage->isVisible());
        // Paid shows in #ff9800 and free in #4caf50, checked through the label's style sheet.
        EXPECT_TRUE(usage->styleSheet().contains(c.paid ? QStringLiteral("#ff9800") : QStringLiteral("#4caf50")));
        EXPECT_EQ(child<QLabel>(dialog, "checkinPaidWarning")->isVisible(), c.paid);
        // The expected label puts 55.75123 at 55.755 and 37.61987 at 37.615, the centre of the
        // 0.01-degree cell holding the point.
        EXPECT_EQ(child<QLabel>(dialog, "checkinSquare")->text(), QStringLiteral("Square: 55.755, 37.615"));
        QTest::mouseClick(child<QPushButton>(dialog, "checkinCancel"), Qt::LeftButton);
        ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
        // Cancel answers false.
        EXPECT_FALSE(*result);
        result.reset();
        ASSERT_TRUE(dialogGone());
    }
    // No case sent a check-in, since every round ended with Cancel.
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/checkins")).size(), 0);
}

TEST_F(CheckinDialogTest, OneChatIsNamedSeveralAreOffered)
{
    backend->reply("GET", QStringLiteral("/checkins/today"), 500, test::json { { "error", "down" } });
    _CheckinDialog *single = open(1);
    ASSERT_NE(single, nullptr);
    // A failed count keeps 0 of 5.
    EXPECT_EQ(child<QLabel>(single, "checkinUsage")->text(), QStringLiteral("Used 0 of 5 free check-ins"));
    // With one chat the dialog names it in a label and offers no choice.
    EXPECT_EQ(child<QLabel>(single, "checkinChatName")->text(), QStringLiteral("Chat 1"));
    EXPECT_EQ(child<QComboBox>(single, "checkinChatSelect"), nullptr);
    // Dismissing the overlay from outside ends the dialog like Cancel.
    ModalOverlay::openOverlays(window.get()).first()->dismiss(); // from outside: answers false
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    result.reset();
    ASSERT_TRUE(dialogGone());

    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 0 } });
    backend->reply("POST", QStringLiteral("/checkins"), 200, test::json { { "daily_count", 1 } });
    _CheckinDialog *several = open(3);
    ASSERT_NE(several, nullptr);
    auto *select = child<QComboBox>(several, "checkinChatSelect");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->count(), 3);
    EXPECT_EQ(select->currentText(), QStringLiteral("Chat 1"));
    EXPECT_EQ(child<QLabel>(several, "checkinChatName"), nullptr);
    // Index 2 is the third chat, id 10 + 3, which the request below must carry as the string "13".
    select->setCurrentIndex(2);
    child<QCheckBox>(several, "checkinNotify")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(several, "checkinSubmit"), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    const test::RecordedRequest sent = backend->requestsTo("POST", QStringLiteral("/checkins")).last();
    EXPECT_EQ(sent.body["chat_id"], "13");
    // Unchecking notify sends notify_chat false.
    EXPECT_EQ(sent.body["notify_chat"], false);
    // The position goes out as given, not rounded to its square, and without a point_id.
    EXPECT_DOUBLE_EQ(sent.body["latitude"].get<double>(), 55.75123);
    EXPECT_DOUBLE_EQ(sent.body["longitude"].get<double>(), 37.61987);
    EXPECT_FALSE(sent.body.contains("point_id"));
}

// In the smallest window (360 px wide) the dialog keeps a margin from both sides, with one chat or a choice.
TEST_F(CheckinDialogTest, KeepsClearOfTheSidesOfTheSmallestWindow)
{
    window->resize(360, 560);
    QCoreApplication::processEvents();
    for (const int chatCount : { 1, 3 }) {
        SCOPED_TRACE(chatCount);
        backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 0 } });
        _CheckinDialog *dialog = open(chatCount);
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::processEvents();
        // The dialog's box in window coordinates, so its margins can be read against the window's
        // edges.
        const QRect box(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size());
        EXPECT_GE(box.left(), 16);
        // QRect::right() is left + width - 1, hence the + 1 to get the pixel just past the box.
        EXPECT_LE(box.right() + 1, window->width() - 16);
        ModalOverlay::openOverlays(window.get()).first()->dismiss();
        ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
        result.reset();
        ASSERT_TRUE(dialogGone());
    }
}

TEST_F(CheckinDialogTest, ARunningCheckinCannotBeDismissedNorSentAgain)
{
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 5 } });
    backend->reply("POST", QStringLiteral("/checkins"), 200, test::json { { "daily_count", 6 } });
    // Runs once for each gesture that could close the overlay, each on its own dialog with
    // requests cleared so counts cover that round alone.
    for (const test::DismissGesture &c : test::dismissGestures()) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        result.reset();
        _CheckinDialog *dialog = open(1);
        ASSERT_NE(dialog, nullptr);
        QPointer<ModalOverlay> overlay = ModalOverlay::openOverlays(window.get()).first();
        // The next POST is kept pending until releaseHeld, so the check-in stays running while the
        // gesture and the second click are tried.
        backend->holdNext("POST", QStringLiteral("/checkins"));
        auto *submit = child<QPushButton>(dialog, "checkinSubmit");
        QTest::mouseClick(submit, Qt::LeftButton);
        // Waits until the first request has reached the backend before trying to interrupt it.
        ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; }));
        c.apply(overlay);
        QTest::mouseClick(submit, Qt::LeftButton);
        // Lets queued events from the gesture and the second click run, so any close or resend
        // they caused would already show.
        ASSERT_TRUE(test::drainQueued());
        // A QPointer goes null if the overlay is deleted, which would fail here instead of leaving
        // a dangling pointer.
        ASSERT_TRUE(overlay) << "the dialog stays while its check-in runs";
        EXPECT_FALSE(overlay->isDismissed());
        EXPECT_FALSE(result.has_value());
        // The button stays disabled while the check-in runs, which is why the second click sent
        // nothing.
        EXPECT_FALSE(submit->isEnabled());
        EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/checkins")).size(), 1);
        backend->releaseHeld();
        ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
        EXPECT_TRUE(*result) << "the success is the answer";
        EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/checkins")).size(), 1);
        ASSERT_TRUE(dialogGone());
    }

    // Outside a check-in the same gestures close the dialog.
    result.reset();
    ASSERT_NE(open(1), nullptr);
    // Uses only the first gesture of the list for the idle case.
    test::dismissGestures().front().apply(ModalOverlay::openOverlays(window.get()).first());
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

// While the check-in runs its button is disabled and shows a spinner in place of its label: the spinner takes
// the disabled button's content colour (Material's on-surface at 38 %) of the theme on screen, also when the
// theme switches while it spins.
TEST_F(CheckinDialogTest, TheBusySpinnerTakesTheButtonsContentColourOfTheThemeOnScreen)
{
    test::SavedAppLook look;
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 0 } });
    backend->reply("POST", QStringLiteral("/checkins"), 200, test::json { { "daily_count", 1 } });
    // For each theme case the dialog opens under startDark and, when shownDark differs, the theme
    // flips after the spinner has started.
    for (const test::ThemeCase &c : test::kThemeCases) {
        SCOPED_TRACE(c.name);
        AppTheme::apply(*qApp, c.startDark);
        result.reset();
        _CheckinDialog *dialog = open(1);
        ASSERT_NE(dialog, nullptr);
        backend->holdNext("POST", QStringLiteral("/checkins"));
        auto *submit = child<QPushButton>(dialog, "checkinSubmit");
        QTest::mouseClick(submit, Qt::LeftButton);
        // With the POST held the button stays busy long enough to be grabbed.
        ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; }));
        if (c.shownDark != c.startDark)
            AppTheme::apply(*qApp, c.shownDark);
        QCoreApplication::processEvents();

        auto *spinner = child<ProgressIndicator>(dialog, "checkinSubmitSpinner");
        ASSERT_TRUE(spinner->isVisible());
        // Grabbed from the window, so the button's translucent fill is painted over the card as on screen.
        const QImage button = window->grab(QRect(submit->mapTo(window.get(), QPoint(0, 0)), submit->size())).toImage();
        const QRect arc = spinner->geometry();
        // The button's own fill beside the spinner, where nothing else is drawn.
        const QColor fill = button.pixelColor(arc.left() - 6, arc.center().y());
        const ColorScheme &scheme = c.shownDark ? AppTheme::darkScheme() : AppTheme::lightScheme();
        // The expected ink is the shown scheme's onSurface mixed 38 % over that fill.
        const QColor expected = test::blended(fill, scheme.onSurface, 0.38);
        // Recovers the colour painted over the fill inside the spinner's box.
        const QColor painted = test::inkOn(button.copy(arc), fill);
        // Allows up to 12 of channel distance between painted and expected colour.
        EXPECT_LE(test::channelDistance(painted, expected), 12)
            << "painted " << painted.name().toStdString() << ", expected " << expected.name().toStdString();

        backend->releaseHeld();
        ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
        ASSERT_TRUE(dialogGone());
    }
}

TEST_F(CheckinDialogTest, AWindowClosedUnderTheOpenDialogAnswersNo)
{
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 0 } });
    ASSERT_NE(open(1), nullptr);
    // Destroying the window takes the dialog with it; the check-in still ends and answers false
    // without sending anything.
    window.reset(); // the page and its dialog go without an answer: the waiting check-in must still end
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/checkins")).isEmpty());
}

TEST_F(CheckinDialogTest, InsufficientFundsClosesAndOpensTheSharedDialog)
{
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 5 } });
    // A 400 whose error is "Insufficient funds" is the one refusal that ends the check-in dialog.
    backend->reply("POST", QStringLiteral("/checkins"), 400, test::json { { "error", "Insufficient funds" } });
    // QPointer because the dialog is deleted during the test; the wait below reads its nulling.
    QPointer<_CheckinDialog> dialog = open(1);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "checkinSubmit"), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // After answering false the check-in dialog is deleted, and the only overlay left is the
    // shared insufficient-funds dialog it opened.
    ASSERT_TRUE(test::eventually([&] { return dialog.isNull(); }));
    const QList<ModalOverlay *> overlays = ModalOverlay::openOverlays(window.get());
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays.first()->content()->objectName(), QStringLiteral("insufficientFundsDialog"));
}

TEST_F(CheckinDialogTest, OtherRefusalStaysWithItsTextAndRetryWorks)
{
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 1 } });
    // Any other refusal keeps the dialog open with the message, unanswered, and ready to retry.
    backend->reply("POST", QStringLiteral("/checkins"), 400, test::json { { "error", "Too far from the square" } });
    _CheckinDialog *dialog = open(2);
    ASSERT_NE(dialog, nullptr);
    auto *submit = child<QPushButton>(dialog, "checkinSubmit");
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return dialog->errorText().has_value(); }));
    // errorText holds the bare message, while the label adds the "Check-in error: " prefix.
    EXPECT_EQ(*dialog->errorText(), QStringLiteral("Too far from the square"));
    EXPECT_EQ(
        child<QLabel>(dialog, "checkinErrorText")->text(), QStringLiteral("Check-in error: Too far from the square"));
    EXPECT_TRUE(child<QLabel>(dialog, "checkinErrorText")->isVisible());
    EXPECT_FALSE(result.has_value());
    // The button is enabled again and the dialog no longer counts as submitting, so a retry is
    // possible.
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_FALSE(dialog->isSubmitting());

    // Scripting a new reply for the same route makes the retry succeed: the answer is true after
    // two POSTs in all.
    backend->reply("POST", QStringLiteral("/checkins"), 200, test::json { { "daily_count", 2 } });
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/checkins")).size(), 2);
}

// A check-in beyond the day's free ones is paid for; the backend pushes no balance for it, so the balance the
// badges show is loaded again after every check-in.
TEST_F(CheckinDialogTest, APaidCheckinLeavesTheBadgesBalance)
{
    std::int64_t balance = 7;
    // Both routes capture balance by reference: each check-in lowers it by one and each wallet
    // load reports the current value, so 6 is seen only if the wallet is loaded again after the
    // check-in.
    backend->route("GET", QStringLiteral("/wallet"), [&](const test::RecordedRequest &, const QRegularExpressionMatch &) {
        return test::Reply::json(200,
            { { "data", { { "user_id", 1 }, { "balance", balance }, { "updated_at", "2026-03-04T05:06:07Z" } } } });
    });
    backend->route("POST", QStringLiteral("/checkins"), [&](const test::RecordedRequest &, const QRegularExpressionMatch &) {
        --balance;
        return test::Reply::json(200, { { "daily_count", 6 }, { "daily_free_limit", 5 } });
    });
    // A count of 5 against the default limit of 5 makes this check-in a paid one.
    backend->reply("GET", QStringLiteral("/checkins/today"), 200, test::json { { "daily_count", 5 } });
    auto wallet = sl.get<WalletBloc>();
    wallet->add(LoadWalletEvent {});
    const auto shownBalance = [&] {
        const auto *loaded = std::get_if<WalletLoaded>(&wallet->state());
        // -1 stands for any state other than loaded.
        return loaded ? loaded->wallet.balance : -1;
    };
    ASSERT_TRUE(test::eventually([&] { return shownBalance() == 7; }));

    _CheckinDialog *dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(child<QPushButton>(dialog, "checkinSubmit"), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(test::eventually([&] { return shownBalance() == 6; }));
    // Closes the wallet bloc taken from the service locator before the test ends.
    wallet->close();
}

// The message is the reply body's "error" field when the body has one, otherwise the error's own
// text; a plain std::exception gives its what().
TEST(CheckinErrorTextTest, ReplyErrorElseOwnText)
{
    EXPECT_EQ(_extractErrorMessage(HttpError(QStringLiteral("HTTP 400"), 400, nlohmann::json { { "error", "nope" } })),
        QStringLiteral("nope"));
    EXPECT_EQ(_extractErrorMessage(HttpError(QStringLiteral("HTTP 400"), 400, nlohmann::json { { "other", 1 } })),
        QStringLiteral("HTTP 400"));
    EXPECT_EQ(_extractErrorMessage(HttpError(QStringLiteral("no connection"), std::nullopt)),
        QStringLiteral("no connection"));
    EXPECT_EQ(_extractErrorMessage(std::runtime_error("plain")), QStringLiteral("plain"));
}

} // namespace
} // namespace moxil
