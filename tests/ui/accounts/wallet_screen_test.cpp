// The wallet page against the fake backend: the chosen period's transactions and summary, a late reply for a
// period no longer chosen, the top-up's https rule and busy state, and when the balance is reloaded.

#include "presentation/pages/wallet/wallet_screen.h"
#include "presentation/widgets/transient_bar.h"
#include "ui/accounts/accounts_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace moxil::test {
namespace {

// A transaction in the backend's JSON form; without a related id, related_entity_id is sent as
// null.
json transactionJson(std::int64_t id, std::int64_t amount, const char *type, const char *timestamp,
    std::optional<std::int64_t> related = std::nullopt)
{
    return { { "id", id }, { "user_id", 1 }, { "amount", amount }, { "type", type }, { "description", "" },
        { "timestamp", timestamp }, { "related_entity_id", related ? json(*related) : json() } };
}

class WalletScreenTest : public AccountsTest {
protected:
    // The screen gets today's date injected, 5 March 2031 by default, so the period asked for
    // first and the list of years do not depend on the real clock.
    std::unique_ptr<WalletScreen> show(QDate today = QDate(2031, 3, 5))
    {
        auto screen = std::make_unique<WalletScreen>(nullptr, today);
        screen->resize(600, 900);
        screen->show();
        return screen;
    }

    static QString text(QWidget *root, const char *name)
    {
        auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    static bool tableShown(QWidget *root)
    {
        auto *table = root->findChild<QTableView *>(QStringLiteral("walletTransactionsTable"));
        return table && table->isVisibleTo(root);
    }
};

TEST_F(WalletScreenTest, ShowsTheChosenMonthWithItsSummary)
{
    backend->reply("GET", "/wallet", 200,
        { { "data", { { "user_id", 1 }, { "balance", 420 }, { "updated_at", "2031-03-01T00:00:00Z" } } } });
    backend->reply("GET", "/wallet/transactions", 200,
        { { "data",
            { transactionJson(1, 150, "robokassa", "2031-03-02T10:00:00Z", 512),
                transactionJson(2, -40, "squarePurchase", "2031-03-03T10:00:00Z", 9),
                transactionJson(3, 0, "gift", "2031-03-04T10:00:00Z") } } });
    auto screen = show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tableShown(screen.get()); }, 5000));
    // The first transactions request asks for the injected date's year and month.
    const RecordedRequest request = backend->requestsTo("GET", "/wallet/transactions").constFirst();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("year")), QStringLiteral("2031"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("month")), QStringLiteral("3"));

    auto *month = screen->findChild<QComboBox *>(QStringLiteral("walletMonthPicker"));
    auto *year = screen->findChild<QComboBox *>(QStringLiteral("walletYearPicker"));
    EXPECT_EQ(month->currentText(), QStringLiteral("March"));
    QStringList years;
    for (int i = 0; i < year->count(); ++i)
        years << year->itemText(i);
    // The year picker offers the same five years as selectableYears(2031).
    EXPECT_EQ(years, (QStringList { "2031", "2030", "2029", "2028", "2027" }));

    auto *table = screen->findChild<QTableView *>(QStringLiteral("walletTransactionsTable"));
    ASSERT_EQ(table->model()->rowCount(), 3);
    // Column 1 shows the type label together with the invoice label, here "Robokassa №512".
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("Robokassa №512"));
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), AppLocalizations::of().txSquarePurchase());
    // Signed amounts are isolated left to right (U+2066 ... U+2069).
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), QStringLiteral("\u2066+150\u2069"));
    EXPECT_EQ(table->model()->index(2, 2).data().toString(), QStringLiteral("\u20660\u2069"));
    // The zero amount in row 2 is drawn with this foreground colour.
    EXPECT_EQ(table->model()->index(2, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0xE5, 0x39, 0x35));
    // The summary of the listed amounts: 150 in, 40 out, 150 − 40 = 110.
    EXPECT_EQ(text(screen.get(), "walletIncome"), QStringLiteral("150"));
    EXPECT_EQ(text(screen.get(), "walletExpense"), QStringLiteral("40"));
    EXPECT_EQ(text(screen.get(), "walletBalance"), QStringLiteral("110"));
    // The balance comes from its own GET /wallet request, so it is waited for separately.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return text(screen.get(), "walletBalanceValue") == QStringLiteral("420"); }, 5000));
}

TEST_F(WalletScreenTest, AReplyForAPeriodNoLongerChosenIsDropped)
{
    // March gets one transaction of 999 and every other month an empty list, so a wrongly shown
    // late reply is easy to spot.
    backend->route("GET", QStringLiteral("/wallet/transactions"),
        [](const RecordedRequest &request, const QRegularExpressionMatch &) {
            if (request.query.queryItemValue(QStringLiteral("month")) == QLatin1String("3"))
                return Reply::json(200, { { "data", { transactionJson(1, 999, "gift", "2031-03-02T10:00:00Z") } } });
            return Reply::json(200, { { "data", json::array() } });
        });
    // The first transactions request, March's, is held unanswered until it is released.
    backend->holdNext("GET", QStringLiteral("/wallet/transactions")); // March's reply waits
    auto screen = show(QDate(2031, 3, 5));
    ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; }));

    // The user picks April while March's reply is on its way; April's reply comes first.
    auto *picker = screen->findChild<QComboBox *>(QStringLiteral("walletMonthPicker"));
    // Index 3 is April (the picker starts at January). activated is emitted by hand because
    // setCurrentIndex alone does not emit it.
    picker->setCurrentIndex(3);
    emit picker->activated(3);
    // April's request is the second one, and it has been answered with an empty list.
    ASSERT_TRUE(eventually([&] {
        return backend->requestsTo("GET", "/wallet/transactions").size() == 2 && !screen->isLoadingTransactions();
    }));
    auto *empty = screen->findChild<QWidget *>(QStringLiteral("walletNoTransactions"));
    ASSERT_TRUE(empty->isVisibleTo(screen.get()));

    // Then March's reply arrives and is dropped.
    backend->releaseHeld();
    // Waits until handling of the released March reply has finished, so the checks below see its
    // effect if it had any.
    ASSERT_TRUE(detachedTasksEnded());
    EXPECT_EQ(screen->selectedMonth(), 4);
    EXPECT_TRUE(empty->isVisibleTo(screen.get())) << "April's empty list, not March's late reply";
    EXPECT_FALSE(tableShown(screen.get()));
    EXPECT_EQ(screen->findChild<QTableView *>(QStringLiteral("walletTransactionsTable"))->model()->rowCount(), 0);
}

TEST_F(WalletScreenTest, TopUpOpensOnlyASecurePaymentPage)
{
    struct Case {
        const char *name;
        Reply reply;
        bool launches;
        QString bar; // the transient bar's text; empty: "Error: " and the failure
    };
    const AppLocalizations t = AppLocalizations::of();
    const Case cases[] = {
        { "https page", Reply::json(200, { { "data", { { "payment_url", "https://pay.example/inv/1" } } } }), true,
            {} },
        { "plain http refused", Reply::json(200, { { "data", { { "payment_url", "http://pay.example/inv/1" } } } }),
            false, t.walletPaymentUnsafe() },
        { "a script address refused", Reply::json(200, { { "data", { { "payment_url", "javascript:alert(1)" } } } }),
            false, QString() },
        { "a failure", Reply::json(500, { { "error", "provider down" } }), false, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no recorded launches or requests and a new screen.
        launched.clear();
        backend->clearRequests();
        auto screen = show();
        auto *buy = screen->findChild<QPushButton *>(QStringLiteral("topupBuy300"));
        ASSERT_NE(buy, nullptr);
        bool enabledDuringRequest = true;
        // The route is set after the screen exists, so the handler can record whether Buy was
        // enabled while the request was being answered.
        backend->route("POST", QStringLiteral("/wallet/robokassa/init"),
            [&](const RecordedRequest &, const QRegularExpressionMatch &) {
                enabledDuringRequest = buy->isEnabled();
                return c.reply;
            });
        QTest::mouseClick(buy, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBuying(); }, 5000));
        EXPECT_FALSE(enabledDuringRequest) << "Buy is disabled while its request runs";
        EXPECT_TRUE(buy->isEnabled());
        // The 300-coin button sends exactly {"coins": 300}.
        EXPECT_EQ(backend->requestsTo("POST", "/wallet/robokassa/init").constFirst().body, (json { { "coins", 300 } }));
        EXPECT_EQ(launched.size(), c.launches ? 1 : 0);
        QWidget *bar = currentTransientBar(screen.get());
        if (c.launches) {
            EXPECT_EQ(bar, nullptr);
        } else {
            ASSERT_NE(bar, nullptr);
            auto *label = bar->findChild<QLabel *>(QStringLiteral("transientBarText"));
            const QString shown = label ? label->text() : QString();
            // An empty expected text means only the generic error prefix is checked, since the
            // rest of the message depends on the failure.
            if (!c.bar.isEmpty())
                EXPECT_EQ(shown, c.bar);
            else
                EXPECT_TRUE(shown.startsWith(t.errorWithMessage(QString()))) << shown.toStdString();
        }
    }
}

TEST_F(WalletScreenTest, ATopUpRefusedForAnUnconfirmedEmailOpensTheEmailDialog)
{
    // A 403 carrying this error text leads to the e-mail dialog instead of an error bar.
    backend->reply("POST", "/wallet/robokassa/init", 403, { { "error", "email_not_verified" } });
    auto screen = show();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("topupBuy300")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBuying(); }, 5000));
    EXPECT_EQ(backend->requestsTo("POST", "/wallet/robokassa/init").size(), 1);
    // The dialog is looked up in the screen's window, not under the screen.
    EXPECT_NE(screen->window()->findChild<QWidget *>(QStringLiteral("emailNotVerifiedDialog")), nullptr)
        << "the e-mail dialog, not a bar with the status code";
    EXPECT_EQ(currentTransientBar(screen.get()), nullptr);
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(WalletScreenTest, TheBalanceReloadsWhenShownAndAfterPaymentNotWhenDrawn)
{
    backend->reply(
        "POST", "/wallet/robokassa/init", 200, { { "data", { { "payment_url", "https://pay.example/1" } } } });
    auto screen = show();
    // The first show loads the balance once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->requestsTo("GET", "/wallet").size() == 1; }, 5000));

    // Drawing and relayout ask for nothing.
    for (int i = 0; i < 5; ++i) {
        screen->resize(500 + 40 * i, 800);
        screen->repaint();
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("GET", "/wallet").size(), 1);

    // Activation without a payment in the browser asks for nothing either.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(screen->window(), &activate);
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("GET", "/wallet").size(), 1);

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("topupBuy100")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.size() == 1; }, 5000));
    // Activation after a payment page has been launched reloads the balance once more.
    QCoreApplication::sendEvent(screen->window(), &activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->requestsTo("GET", "/wallet").size() == 2; }, 5000));

    // Showing the screen again reloads the balance a third time.
    screen->hide();
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->requestsTo("GET", "/wallet").size() == 3; }, 5000));
}

} // namespace
} // namespace moxil::test
