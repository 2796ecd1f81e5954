// Escape, Alt+Left and the mouse's back button: the router's back step in the narrow layout, the right-hand
// panel's stack in the wide one, and nothing where no back step exists.

#include "navigation_fixture.h"

#include "presentation/app/back_navigation.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/shell/main_layout.h"

#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace moxil::test {
namespace {

enum class Input { Escape, AltLeft, MouseBack };

const char *inputName(Input input)
{
    switch (input) {
    case Input::Escape:
        return "Escape";
    case Input::AltLeft:
        return "Alt+Left";
    case Input::MouseBack:
        return "mouse back button";
    }
    return "";
}

class BackNavigationTest : public NavigationFixture {
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        signIn();
        place();
        back = new BackNavigation(root.get(), router.get());
    }

    // The input as the user gives it, to a widget deep inside the page on top.
    void send(Input input)
    {
        QWidget *target = router->topPage();
        ASSERT_NE(target, nullptr);
        const QList<QWidget *> inside = target->findChildren<QWidget *>();
        for (QWidget *widget : inside) {
            if (widget->isVisible())
                target = widget;
        }
        switch (input) {
        case Input::Escape:
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        case Input::AltLeft:
            QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
            break;
        case Input::MouseBack:
            QTest::mouseClick(target, Qt::BackButton);
            break;
        }
    }

    BackNavigation *back = nullptr;
};

TEST_F(BackNavigationTest, TheBackKeysTakeTheRoutersBackStep)
{
    for (Input input : { Input::Escape, Input::AltLeft, Input::MouseBack }) {
        SCOPED_TRACE(inputName(input));
        // A page pushed over another goes back to it.
        router->go(QStringLiteral("/chats/7"));
        router->push(QStringLiteral("/point/5"));
        send(input);
        EXPECT_EQ(router->location(), QStringLiteral("/chats/7"));
        // A page a go put in place of another goes back to that one, and from there to the chats tab it came from.
        router->goNamed(QStringLiteral("chat-create"));
        send(input);
        EXPECT_EQ(router->location(), QStringLiteral("/chats/7"));
        send(input);
        EXPECT_EQ(router->location(), QStringLiteral("/chats"));
        // A tab has no back step.
        send(input);
        EXPECT_EQ(router->location(), QStringLiteral("/chats"));
        EXPECT_EQ(router->pages().size(), 1);
    }
}

TEST_F(BackNavigationTest, OtherKeysAndKeysTakenBelowDoNothing)
{
    router->go(QStringLiteral("/chats"));
    router->push(QStringLiteral("/wallet"));
    QWidget *page = router->topPage();
    QTest::keyClick(page, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(page, Qt::Key_Left);
    QTest::keyClick(page, Qt::Key_Left, Qt::ControlModifier);
    QTest::mouseClick(page, Qt::ForwardButton);
    EXPECT_EQ(router->location(), QStringLiteral("/wallet"));

    // A widget that uses the key itself keeps it.
    class KeepsEscape : public QLineEdit {
    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            if (event->key() == Qt::Key_Escape)
                event->accept();
            else
                QLineEdit::keyPressEvent(event);
        }
    };
    auto *field = new KeepsEscape;
    page->layout()->addWidget(field);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(router->location(), QStringLiteral("/wallet"));
    // A plain text field lets it through.
    auto *plain = new QLineEdit;
    page->layout()->addWidget(plain);
    QTest::keyClick(plain, Qt::Key_Escape);
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));
}

TEST_F(BackNavigationTest, TheWideLayoutsPanelStackGoesBackFirst)
{
    root->resize(1280, 720);
    router->go(QStringLiteral("/chats"));
    MainLayout *layout = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        layout = root->findChild<MainLayout *>();
        return layout && layout->isDesktopLayout() && RightPanelController::instance()->panelStack();
    }));
    RightPanelStack *panel = RightPanelController::instance()->panelStack();
    RightPanelController::instance()->replaceWith(new QLabel(QStringLiteral("chat")));
    std::vector<QCoro::Task<QVariant>> opened; // each completes when its page closes
    opened.push_back(RightPanelController::instance()->pushOnTop(new QLabel(QStringLiteral("details"))));
    ASSERT_EQ(panel->depth(), 2);

    for (Input input : { Input::Escape, Input::MouseBack }) {
        SCOPED_TRACE(inputName(input));
        if (panel->depth() == 1)
            opened.push_back(RightPanelController::instance()->pushOnTop(new QLabel(QStringLiteral("again"))));
        ASSERT_EQ(panel->depth(), 2);
        if (input == Input::Escape)
            QTest::keyClick(panel->topPage(), Qt::Key_Escape);
        else
            QTest::mouseClick(panel->topPage(), Qt::BackButton);
        EXPECT_EQ(panel->depth(), 1);
        EXPECT_EQ(router->location(), QStringLiteral("/chats"));
    }
    // The panel's only page and the tab below have no back step.
    EXPECT_FALSE(back->goBack());
    EXPECT_EQ(panel->depth(), 1);
}

} // namespace
} // namespace moxil::test
