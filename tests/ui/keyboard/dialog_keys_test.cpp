// Dialogs and the keyboard: the focus starts in the dialog and stays in it while it is open, Enter presses
// the default action (or the focused button), Escape cancels only a dismissible dialog, and the focus goes
// back to the opener's control when the dialog closes.

#include "presentation/pages/chat_admin/admin_dialog.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/dialog_frame.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/report_reason_dialog.h"
#include "ui/keyboard/keyboard_test_window.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace moxil {
namespace {

using test::KeyboardTestWindow;

// Returns the object name of the widget holding the application's focus, or "(none)", so that
// focus assertions fail with a readable name and never match a button's name.
QString focusWidgetName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// The parts of a dialog built by openFormDialog. The overlay is held by a QPointer, which turns
// null once the overlay object is deleted; the tests wait on that to see that the dialog has
// closed.
struct FormDialog {
    QPointer<ModalOverlay> overlay;
    QLineEdit *field = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
};

// A form dialog as the pages build them: a field, then Cancel and a default Confirm.
FormDialog openFormDialog(QWidget *context, QStringList &pressed)
{
    // Builds the dialog the same way the pages do: a frame on `context`, filled with a field and a
    // row of Cancel then Confirm. The click handlers capture `pressed` by reference, so the caller
    // must keep that list alive for as long as the buttons can be clicked.
    const DialogFrame frame = makeDialogFrame(context, QStringLiteral("formDialog"), QStringLiteral("Rename"));
    FormDialog dialog;
    dialog.overlay = frame.overlay;
    dialog.field = new QLineEdit(frame.card);
    dialog.field->setObjectName(QStringLiteral("nameField"));
    frame.layout->addWidget(dialog.field);
    auto *buttons = new QHBoxLayout;
    dialog.cancel = new QPushButton(QStringLiteral("Cancel"), frame.card);
    dialog.cancel->setObjectName(QStringLiteral("cancel"));
    dialog.confirm = new QPushButton(QStringLiteral("Confirm"), frame.card);
    dialog.confirm->setObjectName(QStringLiteral("confirm"));
    // Confirm is the default button, which is the one the tests expect Enter in the field to press
    // and a focused Cancel to override.
    dialog.confirm->setDefault(true);
    buttons->addWidget(dialog.cancel);
    buttons->addWidget(dialog.confirm);
    frame.layout->addLayout(buttons);
    QObject::connect(dialog.cancel, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("cancel"); });
    QObject::connect(dialog.confirm, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("confirm"); });
    // The dialog opens only after the field and buttons exist, because the tests expect the focus
    // to start in the field.
    frame.open();
    return dialog;
}

TEST(DialogKeysTest, AnAlertStartsOnItsDefaultActionEnterPressesItAndTheFocusGoesBack)
{
    KeyboardTestWindow w(false);
    auto *opener = new QPushButton(QStringLiteral("Leave"), w.window.get());
    w.layout->addWidget(opener);
    w.layout->addStretch();
    ASSERT_TRUE(w.show());
    // The opener takes the focus before the dialog opens, so the end of the test can check that
    // the focus comes back to it.
    opener->setFocus(Qt::TabFocusReason);

    QStringList pressed;
    // There are two answers: a Text "stay", then a Raised "leave". The test expects the focus to
    // start on the Raised one, which is the default action here.
    QPointer<ModalOverlay> overlay = showAlertDialog(opener, QStringLiteral("leaveDialog"), QStringLiteral("Leave?"),
        QStringLiteral("You can come back."),
        { { QStringLiteral("stay"), QStringLiteral("Stay"), AlertAction::Kind::Text, [&pressed] { pressed << QStringLiteral("stay"); } },
            { QStringLiteral("leave"), QStringLiteral("Leave"), AlertAction::Kind::Raised,
                [&pressed] { pressed << QStringLiteral("leave"); } } });
    ASSERT_NE(overlay, nullptr);
    auto *leave = overlay->findChild<QPushButton *>(QStringLiteral("leave"));
    // The focus moves through queued events, so it is polled instead of read once.
    ASSERT_TRUE(test::eventually([leave] { return leave->hasFocus(); }));

    // Return goes to whichever widget has the focus, which the check above showed is "leave".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pressed, QStringList { QStringLiteral("leave") });
    ASSERT_TRUE(test::eventually([&overlay] { return overlay.isNull(); }));
    ASSERT_TRUE(test::eventually([opener] { return opener->hasFocus(); }));
}

// A confirmation of what cannot be undone: a fresh one takes Enter as "no" (or as nothing at all), wherever its
// destructive answer stands; that answer needs Tab and then Enter.
TEST(DialogKeysTest, EnterNeverPressesTheDestructiveAnswerOfAFreshConfirmation)
{
    using Kind = AlertAction::Kind;
    // Each row describes one alert: its answers and kinds in order, the widget expected to hold
    // the focus first, and the answer Enter must press.
    struct Case {
        const char *name;
        QList<QPair<QString, Kind>> actions; // in the row's order
        QString firstFocus; // empty: the dialog holds the focus itself
        QString pressedByEnter; // empty: Enter presses nothing
    };
    const QString keep = QStringLiteral("keep");
    const QString remove = QStringLiteral("remove");
    // The rows cover both orders and both red kinds. In "delete alone" there is no safe answer to
    // focus, so the dialog keeps the focus itself and Enter presses nothing, and the row goes on
    // to the Tab part.
    const Case cases[] = {
        { "cancel, then delete", { { keep, Kind::Text }, { remove, Kind::Destructive } }, keep, keep },
        { "delete, then cancel", { { remove, Kind::Destructive }, { keep, Kind::Text } }, keep, keep },
        { "delete alone", { { remove, Kind::Destructive } }, QString(), QString() },
        // A red text answer among text answers (signing out) is as destructive as a filled one.
        { "cancel, then red text", { { keep, Kind::Text }, { remove, Kind::DestructiveText } }, keep, keep },
        { "red text, then cancel", { { remove, Kind::DestructiveText }, { keep, Kind::Text } }, keep, keep },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardTestWindow w(false);
        ASSERT_TRUE(w.show());
        QStringList pressed;
        std::vector<AlertAction> actions;
        for (const auto &action : c.actions) {
            const QString name = action.first;
            // `name` is copied into each handler while `pressed` is shared, so the list records
            // the names of the buttons pressed, in order.
            actions.push_back({ name, name, action.second, [&pressed, name] { pressed << name; } });
        }
        QPointer<ModalOverlay> overlay = showAlertDialog(w.start, QStringLiteral("confirmDialog"),
            QStringLiteral("Delete everything?"), QStringLiteral("This cannot be undone."), std::move(actions));
        ASSERT_NE(overlay, nullptr);
        // The focus counts as inside when it is on the overlay itself or on any widget within it.
        ASSERT_TRUE(test::eventually([&] { return overlay->isAncestorOf(QApplication::focusWidget())
                                               || QApplication::focusWidget() == overlay; }));
        // Any deferred focus change is allowed to settle before the first focus is read.
        QApplication::processEvents();
        // For a row with an empty firstFocus both sides are empty, so only the check above, that
        // the focus is inside the overlay, applies.
        EXPECT_EQ(c.firstFocus.isEmpty() ? QString() : focusWidgetName(), c.firstFocus);
        // In every row the destructive answer is never the first focus, whatever its position.
        EXPECT_NE(focusWidgetName(), remove);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(pressed, c.pressedByEnter.isEmpty() ? QStringList() : QStringList { c.pressedByEnter });
        // Rows where Enter pressed the safe answer end here, so only a dialog that Enter left open
        // goes on to the Tab part.
        if (!c.pressedByEnter.isEmpty())
            continue;
        // Still open: Tab reaches the destructive answer, and Enter presses it there.
        ASSERT_FALSE(overlay.isNull());
        auto *removeButton = overlay->findChild<QPushButton *>(remove);
        ASSERT_NE(removeButton, nullptr);
        // At most four Tabs are sent. The bound makes a focus chain that never reaches the button
        // fail at the assertion below instead of looping forever.
        for (int i = 0; i < 4 && !removeButton->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(removeButton->hasFocus());
        // `pressed` is still empty at this point, so it must now hold exactly the destructive
        // answer.
        QTest::keyClick(removeButton, Qt::Key_Return);
        EXPECT_EQ(pressed, QStringList { remove });
    }
}

// After Tab, Enter presses the destructive answer that has the focus.
TEST(DialogKeysTest, TabThenEnterPressesTheDestructiveAnswer)
{
    KeyboardTestWindow w(false);
    ASSERT_TRUE(w.show());
    QStringList pressed;
    QPointer<ModalOverlay> overlay = showAlertDialog(w.start, QStringLiteral("confirmDialog"),
        QStringLiteral("Delete everything?"), QStringLiteral("This cannot be undone."),
        { { QStringLiteral("keep"), QStringLiteral("Cancel"), AlertAction::Kind::Text,
              [&pressed] { pressed << QStringLiteral("keep"); } },
            { QStringLiteral("remove"), QStringLiteral("Delete"), AlertAction::Kind::Destructive,
                [&pressed] { pressed << QStringLiteral("remove"); } } });
    ASSERT_NE(overlay, nullptr);
    // With "keep" first and "remove" second, the focus starts on "keep", so one Tab lands on
    // "remove".
    ASSERT_TRUE(test::eventually([] { return focusWidgetName() == QStringLiteral("keep"); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusWidgetName(), QStringLiteral("remove"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pressed, QStringList { QStringLiteral("remove") });
    ASSERT_TRUE(test::eventually([&overlay] { return overlay.isNull(); }));
}

// The red answers of the form dialogs (a report, a ban) are not pressed by Enter in the form either, while an
// ordinary admin dialog's confirm is.
TEST(DialogKeysTest, EnterInAFormNeverPressesItsRedAnswer)
{
    {
        SCOPED_TRACE("report");
        KeyboardTestWindow w(false);
        ASSERT_TRUE(w.show());
        QStringList reported;
        QPointer<ModalOverlay> overlay = showReportReasonDialog(w.start, QStringLiteral("reportDialog"),
            QStringLiteral("Report"), [&reported](const QString &code) { reported << code; });
        ASSERT_NE(overlay, nullptr);
        // The radio button's object name is the prefix followed by the first reason code.
        auto *reason = overlay->findChild<QRadioButton *>(QStringLiteral("reportReason_") + reportReasonCodes().first());
        ASSERT_NE(reason, nullptr);
        ASSERT_TRUE(test::eventually([&] { return overlay->isAncestorOf(QApplication::focusWidget()); }));
        EXPECT_NE(focusWidgetName(), QStringLiteral("reportConfirm"));
        reason->setFocus(Qt::TabFocusReason);
        // Space checks the reason, so the report could be sent. Return on the checked reason must
        // still send nothing.
        QTest::keyClick(reason, Qt::Key_Space);
        ASSERT_TRUE(reason->isChecked());
        QTest::keyClick(reason, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(reported.isEmpty());
        // The dialog must still be open: neither deleted nor marked as dismissed.
        EXPECT_FALSE(overlay.isNull() || overlay->isDismissed());
    }
    struct Case {
        const char *name;
        bool destructive;
        QStringList pressedByEnter;
    };
    // Both rows pass the same red colour to openAdminDialog and differ only in the destructive
    // flag. The destructive row expects Enter in the field to press nothing, and the other expects
    // it to press confirm.
    const Case cases[] = {
        { "ban (red)", true, {} },
        { "temporary block", false, { QStringLiteral("confirm") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardTestWindow w(false);
        ASSERT_TRUE(w.show());
        AdminDialog dialog = openAdminDialog(w.start, QStringLiteral("adminDialog"), Qt::red, c.destructive);
        auto *field = new QLineEdit(dialog.card);
        field->setObjectName(QStringLiteral("reasonField"));
        dialog.body->addWidget(field);
        QStringList pressed;
        QObject::connect(dialog.confirm, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("confirm"); });
        // The reason field is added after the dialog has opened, so the test puts the focus there
        // itself.
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::eventually([field] { return field->hasFocus(); }));
        QTest::keyClicks(field, QStringLiteral("flood"));
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(pressed, c.pressedByEnter);
    }
}

TEST(DialogKeysTest, EnterInAFieldPressesTheDefaultAndOnAFocusedButtonPressesThatButton)
{
    KeyboardTestWindow w(false);
    ASSERT_TRUE(w.show());
    QStringList pressed;
    FormDialog dialog = openFormDialog(w.start, pressed);
    // A form starts in its first field.
    ASSERT_TRUE(test::eventually([&dialog] { return dialog.field->hasFocus(); }));
    QTest::keyClicks(dialog.field, QStringLiteral("harbour"));
    QTest::keyClick(dialog.field, Qt::Key_Return);
    EXPECT_EQ(pressed, QStringList { QStringLiteral("confirm") });

    // Tab moves from the field to the next widget in the card, Cancel.
    QTest::keyClick(dialog.field, Qt::Key_Tab);
    ASSERT_TRUE(dialog.cancel->hasFocus());
    // Keypad Enter on a focused button presses that button rather than the default, Confirm.
    QTest::keyClick(dialog.cancel, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, QStringList({ QStringLiteral("confirm"), QStringLiteral("cancel") }));

    // A default that cannot be pressed now (its request runs) takes no Enter.
    dialog.confirm->setEnabled(false);
    dialog.field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.field, Qt::Key_Return);
    // The count stays at 2, the earlier confirm and cancel, because the disabled Confirm was not
    // pressed.
    EXPECT_EQ(pressed.size(), 2);
    dialog.overlay->dismiss();
}

TEST(DialogKeysTest, TabGoesRoundInsideTheOpenDialog)
{
    KeyboardTestWindow w(false);
    // This button sits in the window behind the overlay. Tab must never reach it while the dialog
    // is open.
    auto *behind = new QPushButton(QStringLiteral("Behind"), w.window.get());
    w.layout->addWidget(behind);
    ASSERT_TRUE(w.show());
    QStringList pressed;
    FormDialog dialog = openFormDialog(w.start, pressed);
    ASSERT_TRUE(test::eventually([&dialog] { return dialog.field->hasFocus(); }));

    QStringList visited;
    // Seven Tabs go round the three widgets of the dialog more than twice, so the expected list
    // shows the cycle cancel, confirm, nameField repeating.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited,
        QStringList({ QStringLiteral("cancel"), QStringLiteral("confirm"), QStringLiteral("nameField"),
            QStringLiteral("cancel"), QStringLiteral("confirm"), QStringLiteral("nameField"), QStringLiteral("cancel") }));
    dialog.field->setFocus(Qt::TabFocusReason);
    // Backtab from the first widget wraps round to the last one, Confirm.
    QTest::keyClick(dialog.field, Qt::Key_Backtab);
    QApplication::processEvents();
    EXPECT_EQ(focusWidgetName(), QStringLiteral("confirm"));
    dialog.overlay->dismiss();
}

TEST(DialogKeysTest, EscapeCancelsOnlyWhileTheDialogMayBeDismissed)
{
    KeyboardTestWindow w(false);
    ASSERT_TRUE(w.show());
    QStringList pressed;
    FormDialog dialog = openFormDialog(w.start, pressed);
    ASSERT_TRUE(test::eventually([&dialog] { return dialog.field->hasFocus(); }));

    dialog.overlay->setDismissible(false); // its request runs
    // While the dialog is not dismissible, Escape leaves the overlay alive and not dismissed.
    QTest::keyClick(dialog.field, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(dialog.overlay.isNull());
    EXPECT_FALSE(dialog.overlay->isDismissed());

    // Once the dialog is dismissible again, Escape closes it without pressing Cancel, which is why
    // `pressed` stays empty.
    dialog.overlay->setDismissible(true);
    QTest::keyClick(dialog.field, Qt::Key_Escape);
    ASSERT_TRUE(test::eventually([&dialog] { return dialog.overlay.isNull(); }));
    EXPECT_TRUE(pressed.isEmpty());
    // After the close, the focus returns to w.start, the widget the dialog was opened from.
    ASSERT_TRUE(test::eventually([&w] { return w.start->hasFocus(); }));
}

} // namespace
} // namespace moxil
