// The security settings page against the fake backend's sessions: the tiles as the clients described
// themselves (system names in any case, missing texts, dates with microseconds or unreadable), ending one
// session or all others (after the confirmation), refusals that leave the list, and a failed reload with its
// retry.

#include "core/di/provider.h"
#include "core/locale/locale_service.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/pages/profile/security_settings_page.h"
#include "ui/accounts/accounts_fixture.h"
#include "ui/accounts/settings_page_support.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil::test {
namespace {

// Each test gets a new page from openPage(), and the helpers find widgets by object names that
// carry the backend's session id, so a null result means the page draws no such widget for that
// id.
class SecuritySettingsPageTest : public ListPageTest<SecuritySettingsPage> {
protected:
    // Opens the page in a 600×1400 window and returns once its first session load has ended, so
    // tiles and buttons can be looked up at once.
    void openPage() { ListPageTest::openPage(1400); }

    // A further signed-in device of the known account; its session id.
    qint64 anotherDevice()
    {
        // A fresh token for the same account makes the fake backend record one more session,
        // looked up by that token in its sessions.
        const QString token = backend->issueToken(account->id);
        return backend->sessions().at(token).id;
    }
    // This client's session is the one whose token the store keeps under "jwt_token".
    qint64 thisDevice() const { return backend->sessions().at(store->values.value(QStringLiteral("jwt_token"))).id; }

    // Null once the session is gone from the loaded list, which is how the tests check that a
    // reload happened.
    QWidget *tile(qint64 id) const { return page->findChild<QWidget *>(QStringLiteral("securitySession%1").arg(id)); }
    QToolButton *revokeButton(qint64 id) const
    {
        // Null for the current session and for a session without an id, since neither can be ended
        // from the page.
        return page->findChild<QToolButton *>(QStringLiteral("securityRevoke%1").arg(id));
    }
    QPushButton *revokeAll() const { return page->findChild<QPushButton *>(QStringLiteral("securityRevokeAll")); }
    // Clicks a button of the open confirmation dialog and waits for the dialog to go.
    void answerDialog(const char *button)
    {
        // Looked up in the whole host window rather than the page, because the confirmation dialog
        // is not searched for under the page.
        auto *answer = host->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(answer, nullptr) << button;
        QTest::mouseClick(answer, Qt::LeftButton);
        // Waiting for the dialog to close ensures the answer has been acted on before the test
        // checks which requests were sent.
        ASSERT_TRUE(eventually([&] { return !host->findChild<QWidget *>(QStringLiteral("revokeAllDialog")); }));
    }
    // The number of GET /auth/sessions requests so far; comparing it before and after a step shows
    // whether the list was loaded again.
    qsizetype sessionLoads() const { return backend->requestsTo("GET", "/auth/sessions").size(); }
};

// Two extra devices plus this one give three tiles: one is ended alone, then "end all others"
// removes the remaining foreign one and leaves only this device.
TEST_F(SecuritySettingsPageTest, EndingOneSessionThenAllOthers)
{
    const AppLocalizations t = AppLocalizations::of();
    const qint64 first = anotherDevice();
    const qint64 second = anotherDevice();
    const qint64 own = thisDevice();
    openPage();
    // Every session, this device's included, gets a tile.
    for (const qint64 id : { own, first, second })
        ASSERT_NE(tile(id), nullptr) << id;
    // Only the current session's tile carries the badge.
    EXPECT_NE(tile(own)->findChild<QLabel *>(QStringLiteral("securityCurrentBadge")), nullptr);
    EXPECT_EQ(revokeButton(own), nullptr) << "this device's session is never offered for ending";
    EXPECT_NE(revokeButton(first), nullptr);
    // The button is shown because at least one other session exists.
    EXPECT_TRUE(revokeAll()->isVisibleTo(page));

    // One session, without a question.
    QTest::mouseClick(revokeButton(first), Qt::LeftButton);
    // Waiting for the success text shows that the DELETE and the reload that follows it have both
    // finished.
    ASSERT_TRUE(eventually([&] { return barText(page) == t.securitySessionRevoked(); }));
    // Exactly one DELETE for the clicked session, so a single click sends no repeated request.
    EXPECT_EQ(backend->requestsTo("DELETE", QStringLiteral("/auth/sessions/%1").arg(first)).size(), 1);
    EXPECT_EQ(tile(first), nullptr) << "the list was loaded again";
    EXPECT_NE(tile(second), nullptr);
    // Plain means the pixel read beside the text passed neither the green nor the red threshold.
    EXPECT_EQ(barColour(page), BarColour::Plain);

    // All others, after the confirmation; a cancelled one sends nothing.
    QTest::mouseClick(revokeAll(), Qt::LeftButton);
    // Cancelling the question must send nothing; settled() lets any stray request arrive before
    // the check.
    answerDialog("revokeAllCancel");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("DELETE", "/auth/sessions/all").isEmpty());
    QTest::mouseClick(revokeAll(), Qt::LeftButton);
    // The same button, confirmed this time, sends exactly one DELETE /auth/sessions/all.
    answerDialog("revokeAllConfirm");
    ASSERT_TRUE(eventually([&] { return barText(page) == t.securityAllRevoked(); }));
    EXPECT_EQ(backend->requestsTo("DELETE", "/auth/sessions/all").size(), 1);
    EXPECT_EQ(tile(second), nullptr);
    // Ending all others keeps this device's own session.
    EXPECT_NE(tile(own), nullptr);
    EXPECT_FALSE(revokeAll()->isVisibleTo(page)) << "only this device is left";
}

// The page's first focus never falls on ending a session: Enter pressed at once ends none. "End all others",
// asked from the keyboard, takes Enter on its fresh question as "no".
TEST_F(SecuritySettingsPageTest, EnterAtOnceEndsNoSession)
{
    const qint64 other = anotherDevice();
    openPage();
    ASSERT_NE(revokeButton(other), nullptr);
    // The window must be active so that focus and key presses reach its widgets.
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    // Forgets the requests made while opening, so the DELETE checks below only count what the key
    // presses caused.
    backend->clearRequests();

    // Puts the page's first focus wherever the page chooses; drainQueued() runs any queued focus
    // changes before the focused widget is read.
    landFocus(page);
    ASSERT_TRUE(drainQueued());
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, revokeButton(other));
    EXPECT_NE(first, revokeAll());
    // Return on the first focused widget must not end any session, whatever that widget is.
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("DELETE", QStringLiteral("/auth/sessions/%1").arg(other)).isEmpty());

    // Tab focus followed by Space mimics the keyboard user who reaches and presses the button;
    // Space activates a focused QPushButton.
    revokeAll()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(revokeAll(), Qt::Key_Space);
    QWidget *dialog = host->findChild<QWidget *>(QStringLiteral("revokeAllDialog"));
    ASSERT_NE(dialog, nullptr);
    // Waits until focus has moved into the dialog, so the Return below goes to the dialog's
    // default answer.
    ASSERT_TRUE(eventually([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
    // Return on the fresh question has to act as "no": the dialog closes and no DELETE is sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !host->findChild<QWidget *>(QStringLiteral("revokeAllDialog")); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("DELETE", "/auth/sessions/all").isEmpty());
    EXPECT_NE(tile(other), nullptr) << "the session is still listed";
}

TEST_F(SecuritySettingsPageTest, TilesShowWhatEachClientSent)
{
    const AppLocalizations t = AppLocalizations::of();
    // What this client sends about itself when it signs in, used to build the current session as
    // the backend would list it.
    const nlohmann::json client = ApiDataSource::_getDeviceInfo();
    const QString clientOs = QString::fromStdString(client["os"].get<std::string>());
    const QString clientVersion = QString::fromStdString(client["app_version"].get<std::string>());
    // The creation stamp shown on a tile is this instant, converted to local time and formatted in
    // the current language.
    const QDateTime created(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QString createdText = QLocale(LocaleService::currentLanguageCode())
                                    .toString(created.toLocalTime(), QStringLiteral("dd MMM yyyy, HH:mm"));
    struct Case {
        std::int64_t id;
        json session; // without "id"
        QString icon;
        QStringList lines; // every text of the tile after its title (and badge)
        QString title;
    };
    // The dash stands in on tiles for a missing last-active or creation time.
    const QString never = t.securityLastActive(QStringLiteral("—"));
    const QString noDate = t.securityCreatedAt(QStringLiteral("—"));
    // The icon follows the system name whatever its case ("ANDROID" still gets "android"), and an
    // unknown system gets "devices". A missing os makes the title the generic device text, a
    // version alone gives " · v2.0" with its separator, an empty object leaves just the two time
    // lines, and an unreadable last-seen text is shown as sent.
    const std::vector<Case> cases = {
        { 11,
            { { "os", "Windows" }, { "app_version", "1.0.2" }, { "device_name", "Office PC" },
                { "last_ip", "10.0.0.7" } },
            "laptop_windows", { "Windows · v1.0.2", t.securityIpAddress("10.0.0.7"), never, noDate }, "Office PC" },
        { 12, { { "os", "macOS" } }, "laptop_mac", { "macOS", never, noDate }, "macOS" },
        { 13, { { "os", "Linux" }, { "app_version", "3.1" } }, "computer", { "Linux · v3.1", never, noDate }, "Linux" },
        { 14, { { "os", "iOS" } }, "phone_iphone", { "iOS", never, noDate }, "iOS" },
        { 15, { { "os", "ANDROID" } }, "android", { "ANDROID", never, noDate }, "ANDROID" },
        { 16, { { "os", "web" } }, "language", { "web", never, noDate }, "web" },
        { 17, { { "os", "BeOS" } }, "devices", { "BeOS", never, noDate }, "BeOS" },
        { 18, { { "app_version", "2.0" } }, "devices", { " · v2.0", never, noDate }, t.securityDevice() },
        { 19, json::object(), "devices", { never, noDate }, t.securityDevice() },
        { 20, { { "last_seen_at", "yesterday" }, { "created_at", "2026-03-04T05:06:07.123456Z" } }, "devices",
            { t.securityLastActive("yesterday"), t.securityCreatedAt(createdText) }, t.securityDevice() },
    };
    // The id goes into each session here, so a case only states the fields the client sent.
    json list = json::array();
    for (const Case &c : cases) {
        json session = c.session;
        session["id"] = c.id;
        list.push_back(session);
    }
    // This client as it signs in, marked as the current session.
    list.push_back(
        { { "id", 21 }, { "is_current", true }, { "os", client["os"] }, { "app_version", client["app_version"] } });
    // A session without an id cannot be ended.
    list.push_back({ { "device_name", "Lost tablet" } });
    // This reply replaces the fake backend's real sessions for the GET the page makes when it
    // opens.
    backend->reply("GET", "/auth/sessions", 200, { { "data", list } });
    openPage();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        QWidget *shown = tile(c.id);
        ASSERT_NE(shown, nullptr);
        auto *icon = shown->findChild<QLabel *>(QStringLiteral("securityDeviceIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("iconName").toString(), c.icon);
        // labelTexts keeps label creation order and drops empty labels, so the title comes first
        // and is followed by exactly the expected lines.
        EXPECT_EQ(labelTexts(shown), QStringList { c.title } + c.lines);
        EXPECT_NE(revokeButton(c.id), nullptr);
    }

    QWidget *own = tile(21);
    ASSERT_NE(own, nullptr);
    const QString ownIcon
        = own->findChild<QLabel *>(QStringLiteral("securityDeviceIcon"))->property("iconName").toString();
    EXPECT_NE(ownIcon, QStringLiteral("devices")) << "the system name this client sends has an icon of its own";
    // On the current tile the badge text comes right after the title and before the system/version
    // line.
    EXPECT_EQ(labelTexts(own),
        (QStringList {
            clientOs, t.securityCurrentSession(), clientOs + QStringLiteral(" · v") + clientVersion, never, noDate }));
    EXPECT_EQ(revokeButton(21), nullptr);

    // The session without an id is found under id 0 in the object name.
    QWidget *lost = tile(0);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(labelTexts(lost).value(0), QStringLiteral("Lost tablet"));
    // Not even a disabled end button: the tile has no tool button at all.
    EXPECT_EQ(lost->findChild<QToolButton *>(), nullptr) << "nothing to end without an id";
    // Foreign sessions remain, so "end all others" is still offered.
    EXPECT_TRUE(revokeAll()->isVisibleTo(page));
}

TEST(SecuritySessionTime, ReadsTheBackendsStampsAndKeepsWhatItCannotRead)
{
    // Formats a UTC instant the way the page is expected to: in local time and in the current
    // language's format.
    const auto formatted = [](const QDateTime &utc) {
        return QLocale(LocaleService::currentLanguageCode())
            .toString(utc.toLocalTime(), QStringLiteral("dd MMM yyyy, HH:mm"));
    };
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // An empty stamp becomes the dash, and unreadable text (here a month of 13) comes back
    // unchanged. Three- or six-digit fractions and an offset all read as the same instant; for
    // example 08:06:07+03:00 equals 05:06:07Z.
    const std::vector<std::pair<QString, QString>> cases = {
        { "", QStringLiteral("—") },
        { "yesterday", "yesterday" },
        { "2026-13-40T99:00:00Z", "2026-13-40T99:00:00Z" },
        { "2026-03-04T05:06:07Z", formatted(at) },
        { "2026-03-04T05:06:07.123Z", formatted(at) },
        { "2026-03-04T05:06:07.123456Z", formatted(at) },
        { "2026-03-04T08:06:07.123456+03:00", formatted(at) },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SecuritySettingsPage::sessionTime(text), expected) << text.toStdString();
}

TEST_F(SecuritySettingsPageTest, AFailedReloadShowsTheErrorUntilARetrySucceeds)
{
    const qint64 other = anotherDevice();
    const qint64 own = thisDevice();
    openPage();
    ASSERT_NE(tile(other), nullptr);

    // From now on, session loads fail with 500 while the DELETE itself still succeeds, so the
    // reload after ending a session is the request that fails.
    backend->reply("GET", "/auth/sessions", 500, { { "error", "database unavailable" } });
    QTest::mouseClick(revokeButton(other), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shows("securityError"); }));
    const QString message = page->findChild<QLabel *>(QStringLiteral("securityErrorMessage"))->text();
    // The error text includes the status code.
    EXPECT_TRUE(message.contains(QStringLiteral("500"))) << message.toStdString();
    EXPECT_TRUE(revokeAll()->isVisibleTo(page)) << "the button still follows the list loaded before";

    // Without the 500 override, the retry loads the backend's real sessions again.
    backend->clearReplies();
    const qsizetype loads = sessionLoads();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("securityRetry")), Qt::LeftButton);
    // Exactly one more load, ended, so the retry sent a single request.
    ASSERT_TRUE(eventually([&] { return !page->isLoading() && sessionLoads() == loads + 1; }));
    EXPECT_FALSE(shows("securityError"));
    ASSERT_NE(tile(own), nullptr);
    EXPECT_TRUE(tile(own)->isVisibleTo(page));
    // The earlier DELETE did take effect, so after the reload only this device is listed and "end
    // all others" is hidden.
    EXPECT_EQ(tile(other), nullptr);
    EXPECT_FALSE(revokeAll()->isVisibleTo(page));
}

TEST_F(SecuritySettingsPageTest, ARefusalLeavesTheListAsItWas)
{
    const AppLocalizations t = AppLocalizations::of();
    const qint64 other = anotherDevice();
    // The same refusal is checked for ending one session and for ending all others.
    for (const bool all : { false, true }) {
        SCOPED_TRACE(all ? "all others" : "one session");
        // Drops the previous pass's 404, so each pass refuses only its own path.
        backend->clearReplies();
        const QString path
            = all ? QStringLiteral("/auth/sessions/all") : QStringLiteral("/auth/sessions/%1").arg(other);
        backend->reply("DELETE", path, 404, { { "error", "Session not found" } });
        // A new window and page for each pass; assigning host destroys the previous one.
        openPage();
        // Counted after opening, so the load the page makes when it opens is not counted as a
        // reload.
        const qsizetype loads = sessionLoads();
        if (all) {
            QTest::mouseClick(revokeAll(), Qt::LeftButton);
            answerDialog("revokeAllConfirm");
        } else {
            QTest::mouseClick(revokeButton(other), Qt::LeftButton);
        }
        ASSERT_TRUE(eventually([&] { return currentTransientBar(page) != nullptr; }));
        // The red error bar starts with the localized error prefix and carries the status code.
        EXPECT_TRUE(barText(page).startsWith(t.errorWithMessage(QString()))) << barText(page).toStdString();
        EXPECT_TRUE(barText(page).contains(QStringLiteral("404")));
        EXPECT_EQ(barColour(page), BarColour::Red);
        EXPECT_EQ(backend->requestsTo("DELETE", path).size(), 1);
        ASSERT_TRUE(settled());
        // After a refusal the list stays as loaded and no reload is made.
        EXPECT_EQ(sessionLoads(), loads) << "nothing is loaded again";
        EXPECT_NE(tile(other), nullptr);
        // Clears the recorded requests so the next pass's count of exactly one DELETE is not
        // inflated by this one.
        backend->clearRequests();
    }
}

TEST_F(SecuritySettingsPageTest, AnEmptyListSaysSo)
{
    // An empty data array gives neither tiles nor the "end all others" button, only the empty-list
    // text.
    backend->reply("GET", "/auth/sessions", 200, { { "data", json::array() } });
    openPage();
    EXPECT_TRUE(shows("securityEmpty"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("securityEmpty"))->text(),
        AppLocalizations::of().securityNoSessions());
    EXPECT_FALSE(revokeAll()->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("securitySession0")), nullptr);
}

} // namespace
} // namespace moxil::test
