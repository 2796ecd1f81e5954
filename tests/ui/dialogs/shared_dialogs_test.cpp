// The two refusal dialogs and the tests that recognise the refusals.

#include "presentation/navigation/app_router.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace moxil;

namespace {

// Matching is case-insensitive for the funds phrase but exact-case for the verification code:
// "INSUFFICIENT Funds" counts and "EMAIL_NOT_VERIFIED" does not. The phrase also needs a single
// space, since the underscore and double-space forms are rejected. Both can hold for one text, and
// empty text matches neither.
TEST(SharedDialogs, ClassifiesRefusalTexts)
{
    struct Case {
        const char *text;
        bool shortage;
        bool unverified;
    };
    const Case cases[] = {
        {"Insufficient funds", true, false},
        {"Error: INSUFFICIENT Funds for this action", true, false},
        {"Exception: not enough: insufficient tolvens", true, false},
        {"insufficient_funds", false, false},
        {"insufficient  funds", false, false},
        {"email_not_verified", false, true},
        {"403: email_not_verified", false, true},
        {"EMAIL_NOT_VERIFIED", false, false},
        {"email not verified", false, false},
        {"insufficient funds; email_not_verified", true, true},
        {"", false, false},
        {"network unreachable", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isInsufficientFundsError(QString::fromUtf8(c.text)), c.shortage);
        EXPECT_EQ(isEmailNotVerifiedError(QString::fromUtf8(c.text)), c.unverified);
    }
}

// Shows a 900×700 window before each test; TearDown dismisses any overlay left open and runs the
// deferred deletions.
class SharedDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        window.resize(900, 700);
        window.show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(&window))
            overlay->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null unless exactly one overlay is open, so a duplicate dialog makes the ASSERT fail.
    ModalOverlay *onlyOverlay()
    {
        const auto overlays = ModalOverlay::openOverlays(&window);
        return overlays.size() == 1 ? overlays.first() : nullptr;
    }

    QWidget window;
};

TEST_F(SharedDialogsTest, InsufficientFundsDialogOpensWithoutWaitingAndItsButtonsClose)
{
    const AppLocalizations l10n = AppLocalizations::of();
    showInsufficientFundsDialog(&window);
    ModalOverlay *overlay = onlyOverlay();
    ASSERT_NE(overlay, nullptr);
    // Checked right after the call, with no events processed, which is what "without waiting" in
    // the test's name covers.
    EXPECT_TRUE(overlay->isVisible());
    auto *card = overlay->findChild<QWidget *>(QStringLiteral("insufficientFundsDialog"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), l10n.insufficientFundsTitle());
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(), l10n.insufficientFundsMessage());
    auto *cancel = card->findChild<QPushButton *>(QStringLiteral("insufficientFundsCancel"));
    auto *topUp = card->findChild<QPushButton *>(QStringLiteral("insufficientFundsTopUp"));
    ASSERT_TRUE(cancel && topUp);
    EXPECT_EQ(cancel->text(), l10n.cancel());
    EXPECT_EQ(topUp->text(), l10n.topUp());
    EXPECT_LT(cancel->x(), topUp->x()) << "cancel, then top up, left to right";

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());

    // A click on the card keeps it; a click on the dimmed window around it closes it.
    showInsufficientFundsDialog(&window);
    overlay = onlyOverlay();
    ASSERT_NE(overlay, nullptr);
    card = overlay->findChild<QWidget *>(QStringLiteral("insufficientFundsDialog"));
    // The point at x 10, half the card's height, lies inside the card, so this click must leave
    // the same overlay open.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, card->height() / 2));
    EXPECT_EQ(onlyOverlay(), overlay);
    // The overlay's corner lies outside the centred card, so this click must close it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());
}

TEST_F(SharedDialogsTest, TopUpClosesTheDialogAndPushesTheWallet)
{
    // Starts from /chats so there is a known location that pop must return to once the wallet has
    // been pushed on top of it.
    appRouter().go(QStringLiteral("/chats"));
    const QString before = appRouter().location();
    showInsufficientFundsDialog(&window);
    ModalOverlay *overlay = onlyOverlay();
    ASSERT_NE(overlay, nullptr);
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("insufficientFundsTopUp")), Qt::LeftButton);
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());
    EXPECT_EQ(appRouter().location(), QStringLiteral("/wallet"));
    // Top up pushes the wallet rather than replacing the location, so a pop is available and leads
    // back to before.
    ASSERT_TRUE(appRouter().canPop());
    appRouter().pop();
    EXPECT_EQ(appRouter().location(), before);
}

TEST_F(SharedDialogsTest, EmailNotVerifiedDialogClosesWithOk)
{
    const AppLocalizations l10n = AppLocalizations::of();
    showEmailNotVerifiedDialog(&window);
    ModalOverlay *overlay = onlyOverlay();
    ASSERT_NE(overlay, nullptr);
    auto *card = overlay->findChild<QWidget *>(QStringLiteral("emailNotVerifiedDialog"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), l10n.emailNotVerified());
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(), l10n.emailNotVerifiedDialogMessage());
    const auto buttons = card->findChildren<QPushButton *>();
    // The verification dialog has exactly one button, OK.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), l10n.ok());
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());

    showEmailNotVerifiedDialog(&window);
    ASSERT_NE(onlyOverlay(), nullptr);
    // Escape goes to the overlay's focus widget if it has one, otherwise to the overlay itself, so
    // the key arrives where focus is.
    QTest::keyClick(onlyOverlay()->focusWidget() ? onlyOverlay()->focusWidget() : onlyOverlay(), Qt::Key_Escape);
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());
}

TEST_F(SharedDialogsTest, NullContextOpensNothing)
{
    // With a null parent both calls must return without opening anything on the window.
    showInsufficientFundsDialog(nullptr);
    showEmailNotVerifiedDialog(nullptr);
    EXPECT_TRUE(ModalOverlay::openOverlays(&window).isEmpty());
}

TEST_F(SharedDialogsTest, PaidActionFailureOpensTheDialogItCallsForOrNone)
{
    struct Case {
        const char *text;
        const char *dialog; // empty: the caller shows its own error
    };
    // When both phrases appear, the funds dialog is the one shown; a text matching neither opens
    // nothing and returns false, leaving the error to the caller.
    const Case cases[] = {
        {"Insufficient funds", "insufficientFundsDialog"},
        {"403: email_not_verified", "emailNotVerifiedDialog"},
        {"insufficient funds; email_not_verified", "insufficientFundsDialog"},
        {"network unreachable", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const bool shown = showPaidActionDialog(&window, QString::fromUtf8(c.text));
        // A non-empty dialog name means a dialog is expected, and the return value must say so.
        EXPECT_EQ(shown, *c.dialog != 0);
        ModalOverlay *overlay = onlyOverlay();
        if (*c.dialog == 0) {
            EXPECT_EQ(overlay, nullptr);
            continue;
        }
        ASSERT_NE(overlay, nullptr);
        EXPECT_NE(overlay->findChild<QWidget *>(QString::fromUtf8(c.dialog)), nullptr);
        // Closes the dialog and runs the deferred deletions so the next case's onlyOverlay sees
        // only its own.
        overlay->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
