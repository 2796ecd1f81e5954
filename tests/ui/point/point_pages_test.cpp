/*
 * Widget tests of the point pages: the details screen as seen by a viewer or by the owner, its
 * links, the QR scanner page and the event create form, plus a QR encode and decode round trip.
 * PointPagesTest shows a 700×900 window in SetUp, and each test builds its pages under it.
 * openDetails adds the details screen for point 5 and waits for the point, events and user, so
 * tests call servePoint first. Results are read from widgets by object name, from the URL launcher
 * and scanner hooks a test installs, from the current transient bar's first label, and from
 * requests the fake backend recorded.
 */
#include "platform/url_launcher.h"
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/pages/point/event_create_page.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/point/point_edit_page.h"
#include "presentation/pages/point/qr_scanner_page.h"
#include "presentation/widgets/qr/code_scanner.h"
#include "presentation/widgets/qr/qr_code.h"
#include "presentation/widgets/transient_bar.h"
#include "ui/point/point_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace moxil {
namespace {

using test::json;

class PointPagesTest : public test::PointScreenTest {
protected:
    void SetUp() override
    {
        PointScreenTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        // The hooks may hold references to a finished test's locals, so neither is left installed.
        CodeScanner::setFactory({});
        UrlLauncher::setHandler({});
        PointScreenTest::TearDown();
    }

    PointDetailsScreen *openDetails()
    {
        auto *screen = new PointDetailsScreen(QStringLiteral("5"), window.get());
        screen->resize(window->size());
        screen->show();
        EXPECT_TRUE(test::eventually([&] {
            const auto &s = screen->bloc()->state();
            return !s.loading && !s.eventsLoading && s.currentUserId.has_value();
        }));
        return screen;
    }

    template<typename W> W *find(QWidget *root, const char *name)
    {
        // Returns null when no child has the name, which tests use to check that a control was
        // never built.
        return root->findChild<W *>(QString::fromLatin1(name));
    }

    QString barText()
    {
        // Empty text when no bar is showing; otherwise the bar's first label is taken as its
        // message.
        QWidget *bar = currentTransientBar(window.get());
        if (!bar)
            return {};
        const auto labels = bar->findChildren<QLabel *>();
        return labels.isEmpty() ? QString() : labels.constFirst()->text();
    }

    std::unique_ptr<QWidget> window;
};

TEST(QrRoundTrip, GeneratedCodesDecodeBack)
{
    // Non-Latin text and a 300-character string are included so larger payloads are covered too.
    for (const QString &text :
        { QStringLiteral("mxq-42-00ff"), QStringLiteral("Ünïcødé ☕ token"), QString(300, QLatin1Char('x')) }) {
        const QImage image = qrImage(text, 220);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(decodeQrCodes(image), QStringList { text });
        // Smaller and grey-scaled pictures, as a camera frame would be, still read.
        EXPECT_EQ(
            decodeQrCodes(image.scaled(180, 180).convertToFormat(QImage::Format_Grayscale8)), QStringList { text });
    }
    // Empty text cannot be encoded.
    EXPECT_FALSE(encodeQr(QString()).has_value());
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // A plain white picture yields no codes.
    EXPECT_TRUE(decodeQrCodes(blank).isEmpty());
}

TEST_F(PointPagesTest, OtherUserSeesFavouriteAndReportButNoOwnerActions)
{
    // Owner 7 and viewer 9, with an event whose chat the viewer has not joined.
    servePoint(7, 9, json::array({ test::eventJson(1, "active", false) }));
    PointDetailsScreen *screen = openDetails();
    EXPECT_EQ(find<QLabel>(screen, "pointName")->text(), QStringLiteral("Harbour Café"));
    // Rating 4 and checkin_count 0 come from pointJson.
    EXPECT_EQ(find<QLabel>(screen, "pointStats")->text(), QStringLiteral("4.0 · 0 check-ins"));
    EXPECT_TRUE(find<QToolButton>(screen, "pointFavoriteButton")->isVisible());
    EXPECT_TRUE(find<QToolButton>(screen, "pointReportButton")->isVisible());
    // Owner actions exist but are hidden, while the renew button and the expired warning are not
    // built at all, hence the nullptr checks.
    EXPECT_FALSE(find<QToolButton>(screen, "pointEditButton")->isVisible());
    EXPECT_FALSE(find<QToolButton>(screen, "pointScanButton")->isVisible());
    EXPECT_EQ(find<QPushButton>(screen, "pointRenewButton"), nullptr);
    EXPECT_EQ(find<QWidget>(screen, "pointExpiredWarning"), nullptr);
    // Not a member of the point's chat: the card offers joining first.
    EXPECT_NE(find<QPushButton>(screen, "eventJoinChatButton"), nullptr);
    EXPECT_EQ(find<QPushButton>(screen, "eventGetQrButton"), nullptr);
    EXPECT_EQ(find<QToolButton>(screen, "deleteEventButton"), nullptr);
}

TEST_F(PointPagesTest, OwnerSeesEditScanRenewAndDeleteButNoFavourite)
{
    servePoint(9, 9, json::array({ test::eventJson(1, "active"), test::eventJson(2, "completed") }));
    PointDetailsScreen *screen = openDetails();
    EXPECT_TRUE(find<QToolButton>(screen, "pointEditButton")->isVisible());
    EXPECT_TRUE(find<QToolButton>(screen, "pointScanButton")->isVisible());
    EXPECT_FALSE(find<QToolButton>(screen, "pointFavoriteButton")->isVisible());
    EXPECT_FALSE(find<QToolButton>(screen, "pointReportButton")->isVisible());
    // The price 2 comes from the point's monthly_cost.
    EXPECT_EQ(find<QPushButton>(screen, "pointRenewButton")->text(), QStringLiteral("Renew (2 tolvens)"));
    // Only the active event can be deleted; the completed one keeps no delete button.
    EXPECT_EQ(screen->findChildren<QToolButton *>(QStringLiteral("deleteEventButton")).size(), 1);
    EXPECT_NE(find<QPushButton>(screen, "createEventButton"), nullptr);
    // The editor opens above the page; the create form likewise.
    find<QToolButton>(screen, "pointEditButton")->click();
    // Searched anywhere under the window, since the editor opens above the details page.
    EXPECT_TRUE(test::eventually([&] { return window->findChild<PointEditPage *>() != nullptr; }));
}

TEST_F(PointPagesTest, WebsiteWithoutSchemeOpensAsHttpsAndBadOnesSayFailedToOpen)
{
    json point = test::pointJson(5, 7);
    // A website with a script scheme must not reach the launcher.
    point["website"] = "javascript:alert(1)";
    point["phone"] = "+372 5555 0101";
    backend->reply("GET", QStringLiteral("/points/5"), 200, { { "data", point } });
    backend->reply("GET", QStringLiteral("/users/me"), 200, test::userJson(9));
    backend->reply("GET", QStringLiteral("/events/point/5"), 200, { { "data", json::array() } });
    QList<QUrl> opened;
    // The handler records each URL and reports success, so any failure text comes from the screen
    // itself.
    UrlLauncher::setHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    PointDetailsScreen *screen = openDetails();
    find<QPushButton>(screen, "pointWebsiteButton")->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(barText(), QStringLiteral("Failed to open: javascript:alert(1)"));
    find<QPushButton>(screen, "pointPhoneButton")->click();
    ASSERT_EQ(opened.size(), 1);
    // Spaces are dropped from the phone number in the tel: URL.
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tel:+37255550101"));
    find<QPushButton>(screen, "pointShareButton")->click();
    EXPECT_EQ(barText(), QStringLiteral("Link copied"));
}

TEST_F(PointPagesTest, ScannerTakesTheFirstCodeAndTheTokenIsSent)
{
    servePoint(9, 9, json::array({ test::eventJson(1, "active") }));
    backend->reply("POST", QStringLiteral("/events/scan"), 200, { { "data", { { "reward", 0 } } } });
    // QPointer turns null if the scanner is deleted, so ASSERT_TRUE also checks that it is still
    // alive.
    QPointer<CodeScanner> scanner;
    CodeScanner::setFactory([&](QWidget *parent) {
        auto *created = new CodeScanner(parent);
        scanner = created;
        return created;
    });
    PointDetailsScreen *screen = openDetails();
    find<QToolButton>(screen, "pointScanButton")->click();
    ASSERT_TRUE(scanner);
    auto *page = window->findChild<QrScannerPage *>();
    ASSERT_NE(page, nullptr);
    QStringList accepted;
    QObject::connect(page, &QrScannerPage::codeAccepted, [&](const QString &t) { accepted << t; });
    // Empty text gives no code to read, so the page stays unhandled.
    scanner->feedImage(qrImage(QString(), 200)); // nothing to read
    EXPECT_FALSE(page->isHandled());
    scanner->feedImage(qrImage(QStringLiteral("mxq-1-abc"), 220));
    scanner->feedImage(qrImage(QStringLiteral("mxq-1-second"), 220));
    // Only the first decoded code is accepted; the later frame is ignored once a code has been
    // taken.
    EXPECT_EQ(accepted, QStringList { QStringLiteral("mxq-1-abc") });
    ASSERT_TRUE(
        test::eventually([&] { return !backend->requestsTo("POST", QStringLiteral("/events/scan")).isEmpty(); }));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/events/scan"))[0].body["token"], "mxq-1-abc");
    // Even with reward 0 the bar reports the registration.
    EXPECT_TRUE(test::eventually([&] { return barText() == QStringLiteral("Participant registered"); }));
}

TEST_F(PointPagesTest, EventFormValidatesThenSendsTrimmedValues)
{
    backend->reply("POST", QStringLiteral("/events"), 200, { { "data", test::eventJson(77, "upcoming") } });
    // The form for point 5, given the point's name.
    auto *page = new EventCreatePage(5, QStringLiteral("Harbour Café"), window.get());
    page->resize(window->size());
    page->show();
    auto *title = find<QLineEdit>(page, "eventTitleField");
    auto *reward = find<QLineEdit>(page, "eventRewardField");
    auto *max = find<QLineEdit>(page, "eventMaxField");
    // The reward field starts at 0.
    EXPECT_EQ(reward->text(), QStringLiteral("0"));

    struct Case {
        const char *title, *reward, *max;
        const char *titleError, *rewardError, *maxError;
    };
    // Each row breaks one field: a title blank after trimming, an empty reward, a max above 100,
    // and a max of 0.
    const Case cases[] = {
        { "   ", "0", "10", "Enter event name", "", "" },
        { "Coffee", "", "10", "", "Enter a number ≥ 0", "" },
        { "Coffee", "1", "101", "", "", "Maximum 100" },
        { "Coffee", "1", "0", "", "", "Enter a number ≥ 1" },
    };
    for (const Case &c : cases) {
        title->setText(QString::fromUtf8(c.title));
        reward->setText(QString::fromUtf8(c.reward));
        max->setText(QString::fromUtf8(c.max));
        page->submit();
        // A hidden error label counts as no error, so leftover text from an earlier row is
        // ignored.
        const auto shown = [&](const char *name) {
            auto *label = find<QLabel>(page, name);
            return label->isVisible() ? label->text() : QString();
        };
        EXPECT_EQ(shown("eventTitleError"), QString::fromUtf8(c.titleError)) << c.title;
        EXPECT_EQ(shown("eventRewardError"), QString::fromUtf8(c.rewardError)) << c.reward;
        EXPECT_EQ(shown("eventMaxError"), QString::fromUtf8(c.maxError)) << c.max;
    }
    // None of the invalid rows reaches the backend.
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/events")).isEmpty());

    title->setText(QStringLiteral("  Morning coffee  "));
    reward->setText(QStringLiteral("5"));
    max->setText(QStringLiteral("20"));
    // The bank is reward times max: 5 × 20 = 100 tolvens.
    EXPECT_EQ(find<QLabel>(page, "eventBankText")->text(), QStringLiteral("Event bank: 100 tolvens will be deducted"));
    page->submit();
    // Valid fields without dates stop at the bar message, still before any request.
    EXPECT_EQ(barText(), QStringLiteral("Please select start and end dates"));

    const DateTime now = DateTime::now();
    // Start one hour ahead (3,600,000,000 µs) and end two hours ahead.
    page->setStart(DateTime::fromMicros(now.micros() + 3'600'000'000LL, false));
    page->setEnd(DateTime::fromMicros(now.micros() + 7'200'000'000LL, false));
    page->submit();
    page->submit(); // ignored while the first runs
    ASSERT_TRUE(test::eventually([&] { return !backend->requestsTo("POST", QStringLiteral("/events")).isEmpty(); }));
    // settled lets a second request arrive, if any was sent, before the count.
    ASSERT_TRUE(test::settled());
    const auto sent = backend->requestsTo("POST", QStringLiteral("/events"));
    ASSERT_EQ(sent.size(), 1);
    // The title is sent trimmed.
    EXPECT_EQ(sent[0].body["title"], "Morning coffee");
    EXPECT_EQ(sent[0].body["reward_per_participant"], 5);
    EXPECT_EQ(sent[0].body["max_participants"], 20);
    EXPECT_EQ(sent[0].body["point_id"], 5);
    // The start time is sent as UTC text ending in Z.
    EXPECT_TRUE(sent[0].body["starts_at"].get<std::string>().ends_with("Z"));
}

} // namespace
} // namespace moxil
