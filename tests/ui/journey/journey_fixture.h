#pragma once

// Journeys through the real application (support/app_harness.h): the root component (MyApp) as the desktop host
// builds it, against the dev server's demo world on loopback, signed in through the sign-in screen as the demo
// user, in a window of the desktop layout (1280x800) or of the narrow one (420x860). The helpers act as a user
// does: click a widget found by its object name, see which page is on screen (by its type), take the back step
// the screen offers.
// The application's router and right-hand panel live for the process, so each journey needs a process of its
// own, as ctest gives every test.
//
//     class JourneyExample : public test::JourneyFixture {};
//     TEST_F(JourneyExample, ProfileOpensTheWallet)
//     {
//         useLayout(test::Layout::narrow);
//         ASSERT_TRUE(click("navProfile"));
//         ASSERT_TRUE(waitShown<ProfilePage>());
//         ...
//         ASSERT_TRUE(pressBack());
//     }

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

class QListView;

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace moxil {
class ChatScreen;
class ChatsListPage;
class MyApp;
}

namespace moxil::devserver {
class DemoWorld;
class DevServer;
} // namespace moxil::devserver

namespace moxil::test {

class AppHarness;
class FakeBackend;

enum class Layout { desktop, narrow };

// 1280x800 for the desktop layout, 420x860 for the narrow one.
QSize windowSize(Layout layout);
const char *layoutName(Layout layout);

class JourneyFixture : public ::testing::Test {
protected:
    JourneyFixture();
    ~JourneyFixture() override;
    void SetUp() override;
    void TearDown() override;

public:
    // Signs the demo user in through the sign-in screen (typed e-mail and password, the button clicked) and waits
    // for the chats tab and the first synchronisation.
    // `thenSettle` false: the application's work is left running (a test that holds answers back).
    void signIn(bool thenSettle = true);
    // Stops the application as the desktop host does (the window goes, then appShutdown()); the dev server stays.
    // TearDown() does it too.
    void stopApplication();
    // Gives the window the layout's size and waits until the main layout, where one is shown, has followed.
    void useLayout(Layout layout);

    QWidget *window() const { return m_window; }
    MyApp *root() const { return m_root; }
    devserver::DevServer &server() const { return *m_server; }
    devserver::DemoWorld &world() const;
    FakeBackend &backend() const;

    // The widget with this object name that a user sees (visible, not under a page covering the window; the
    // last one found when there are several), or nullptr.
    QWidget *visible(const QString &objectName) const;
    // Waits until the widget is visible and enabled, then clicks its centre. False when it never was.
    bool click(const QString &objectName, int timeoutMs = 10000);
    // A click at the centre of `widget` (or at `at`, in its coordinates), pressed and released.
    static void clickAt(QWidget *widget, std::optional<QPoint> at = std::nullopt);

    // The page of type T that is on screen, or nullptr.
    template<typename T>
    T *shown() const
    {
        for (QWidget *page : shownWidgets()) {
            if (auto *typed = qobject_cast<T *>(page))
                return typed;
        }
        return nullptr;
    }
    // Waits until a page of type T is on screen; nullptr when none came.
    template<typename T>
    T *waitShown(int timeoutMs = 10000) const
    {
        T *page = nullptr;
        waitFor([&] { return (page = shown<T>()) != nullptr; }, timeoutMs);
        return page;
    }
    // Waits until no page of type T is on screen.
    template<typename T>
    bool waitGone(int timeoutMs = 10000) const
    {
        return waitFor([&] { return shown<T>() == nullptr; }, timeoutMs);
    }

    // The back control the screen offers for the page in front (its own back button, or the back step the
    // right-hand panel draws above it), or nullptr when it offers none.
    QWidget *backControl() const;
    // Clicks that back control; false when there is none.
    bool pressBack();
    // The back keys as a user presses them (Escape to the window).
    void pressEscape();

    // The chats tab on screen (waited for), or nullptr.
    ChatsListPage *chatsList();
    // Clicks the first row of `view` that `matches` once one came; false when none did.
    bool clickListRow(QListView *view, const std::function<bool(const QModelIndex &)> &matches);
    // The chats tab's row of the chat named `name`, clicked; waits for that conversation on screen.
    ChatScreen *openChat(const QString &name);

    // Runs the event loop until `done` or the time is out.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);
    // Waits until the work the application started has ended (requests answered, handlers done, pages loaded;
    // AppHarness::settle); fails the test with what is still busy when it does not end.
    void settle();

private:
    // Every widget on screen, front-most first (a page covering the window before what it covers).
    QList<QWidget *> shownWidgets() const;
    bool onScreen(const QWidget *widget) const;

    std::unique_ptr<devserver::DevServer> m_server;
    QTemporaryDir m_databases;
    std::unique_ptr<AppHarness> m_app;
    QWidget *m_window = nullptr;
    MyApp *m_root = nullptr;
};

} // namespace moxil::test
