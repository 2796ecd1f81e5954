// The list body the session and blocked-user pages share: only the newest of overlapping loads ends one (an
// older reply that comes last changes nothing), a failure shows the error with its retry and keeps the rows,
// and an empty result shows the page's own empty widget.

#include "presentation/pages/profile/list_state_body.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace moxil::test {
namespace {

// A reply that arrives when `gate` fires: `value`, or a failure when `failure` is set. The gate is awaited as
// a timer, not through its private timeout signal (Qt 6.4 hands that signal's tag to a functor as a null
// reference, which the sanitized run reports).
QCoro::Task<QStringList> replyAt(QTimer *gate, QStringList value, QString failure = {})
{
    co_await *gate;
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    co_return value;
}

// Runs one load of `body` and records what it gives.
QCoro::Task<void> record(ListStateBody *body, QTimer *gate, QStringList value, QString failure,
    std::optional<std::optional<QStringList>> &out)
{
    // The request and its task are named: GCC 12 destroys a capturing lambda made inside a co_await twice.
    const auto request = [gate, value, failure] { return replyAt(gate, value, failure); };
    QCoro::Task<std::optional<QStringList>> load = body->load(request);
    out = co_await std::move(load);
}

class ListStateBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        auto *empty = new QLabel(QStringLiteral("nothing here"));
        empty->setObjectName(QStringLiteral("thingsEmpty"));
        body = std::make_unique<ListStateBody>(
            QStringLiteral("things"), empty,
            [this] {
                QList<QWidget *> rows;
                for (const QString &name : std::as_const(shown)) {
                    auto *label = new QLabel(name);
                    label->setObjectName(QStringLiteral("thing"));
                    rows << label;
                }
                return rows;
            },
            &AppLocalizations::retry, [this] { ++retries; });
        body->resize(400, 400);
        body->show();
    }

    // Starts a load whose reply waits for `gate` (running, so it is awaited, but far off until open() moves
    // it); the result lands in `out`, and a given value in `shown`.
    void start(QTimer &gate, QStringList value, std::optional<std::optional<QStringList>> &out, QString failure = {})
    {
        gate.setSingleShot(true);
        gate.start(std::chrono::hours(1));
        tasks.push_back(record(body.get(), &gate, value, failure, out));
    }
    void open(QTimer &gate) { gate.start(0); }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (const QLabel *label : body->findChildren<QLabel *>(QStringLiteral("thing"))) {
            if (label->isVisibleTo(body.get()))
                texts << label->text();
        }
        return texts;
    }
    bool shows(const char *name) const
    {
        auto *widget = body->findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(body.get());
    }

    std::unique_ptr<ListStateBody> body;
    QStringList shown;
    int retries = 0;
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(ListStateBodyTest, TheNewestLoadHasTheLastWord)
{
    QTimer older, newer;
    std::optional<std::optional<QStringList>> olderResult, newerResult;
    start(older, { "stale" }, olderResult);
    start(newer, { "fresh", "list" }, newerResult);
    EXPECT_TRUE(body->isLoading());
    EXPECT_TRUE(shows("thingsSpinner"));

    open(newer);
    ASSERT_TRUE(eventually([&] { return newerResult.has_value(); }));
    ASSERT_TRUE(newerResult->has_value());
    shown = **newerResult;
    body->refresh();
    EXPECT_FALSE(body->isLoading());
    EXPECT_EQ(rowTexts(), (QStringList { "fresh", "list" }));

    open(older);
    ASSERT_TRUE(eventually([&] { return olderResult.has_value(); }));
    EXPECT_FALSE(olderResult->has_value()) << "an overtaken load gives nothing";
    EXPECT_FALSE(body->isLoading());
    EXPECT_EQ(rowTexts(), (QStringList { "fresh", "list" }));
}

TEST_F(ListStateBodyTest, AFailureShowsTheErrorAndItsRetryAndKeepsTheRows)
{
    QTimer first, second, third;
    std::optional<std::optional<QStringList>> firstResult, secondResult, thirdResult;
    start(first, { "kept" }, firstResult);
    open(first);
    ASSERT_TRUE(eventually([&] { return firstResult.has_value(); }));
    shown = **firstResult;
    body->refresh();

    body->setErrorText([](const QString &failure) { return QStringLiteral("Could not load: ") + failure; });
    start(second, {}, secondResult, QStringLiteral("server gone"));
    open(second);
    ASSERT_TRUE(eventually([&] { return secondResult.has_value(); }));
    EXPECT_FALSE(secondResult->has_value());
    EXPECT_EQ(body->error(), QStringLiteral("server gone"));
    ASSERT_TRUE(shows("thingsError"));
    EXPECT_EQ(body->findChild<QLabel *>(QStringLiteral("thingsErrorMessage"))->text(),
        QStringLiteral("Could not load: server gone"));
    auto *retry = body->findChild<QPushButton *>(QStringLiteral("thingsRetry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), AppLocalizations::of().retry());
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);

    // The next success shows the rows the page still holds, and the error is gone.
    start(third, { "kept" }, thirdResult);
    EXPECT_TRUE(body->error().isEmpty());
    open(third);
    ASSERT_TRUE(eventually([&] { return thirdResult.has_value(); }));
    body->refresh();
    EXPECT_FALSE(shows("thingsError"));
    EXPECT_EQ(rowTexts(), QStringList { "kept" });
}

TEST_F(ListStateBodyTest, AnEmptyListShowsTheEmptyWidget)
{
    QTimer gate;
    std::optional<std::optional<QStringList>> result;
    start(gate, {}, result);
    open(gate);
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    shown = **result;
    body->refresh();
    EXPECT_TRUE(shows("thingsEmpty"));
    EXPECT_FALSE(shows("thingsScroll"));
}

} // namespace
} // namespace moxil::test
