// The blocked-users page against the fake backend's block list: the entries (names, usernames, ids, avatar
// colours), unblocking after the question (also the last user, which leads to the empty text), a refused
// unblock, a failed load with its retry, and the refresh button that stands in for pulling the list down.

#include "presentation/pages/profile/blocked_contacts_page.h"
#include "presentation/widgets/avatar_circle.h"
#include "ui/accounts/accounts_fixture.h"
#include "ui/accounts/settings_page_support.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil::test {
namespace {

// A blocked user as the backend sends users: the fields every user has, then `fields`.
json blockedUser(const json &fields)
{
    // Gives every user the fields that all backend users carry, so a case only lists what it
    // tests.
    json user = { { "email", "" }, { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-01T00:00:00Z" } };
    // Keys in `fields` are assigned after the defaults, so a case can also override a default
    // field.
    for (const auto &[key, value] : fields.items())
        user[key] = value;
    return user;
}

class BlockedContactsPageTest : public ListPageTest<BlockedContactsPage> {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // Each load is answered from the current `blocked` array, so a test changes that array
        // before it opens or refreshes the page.
        backend->route("GET", QStringLiteral("/users/me/blocks"),
            [this](const RecordedRequest &, const QRegularExpressionMatch &) {
                return Reply::json(200, { { "data", blocked } });
            });
        // The captured number is the user id to unblock. Every entry with that id is dropped and
        // 200 is returned. An id that is not blocked still gets 200 and leaves the list as it was.
        backend->route("DELETE", QStringLiteral("/users/me/blocks/(\\d+)"),
            [this](const RecordedRequest &, const QRegularExpressionMatch &match) {
                const qint64 id = match.captured(1).toLongLong();
                json kept = json::array();
                for (const json &user : blocked) {
                    if (user["id"] != id)
                        kept.push_back(user);
                }
                blocked = kept;
                return Reply::json(200, { { "message", "Unblocked" } });
            });
    }

    void openPage() { ListPageTest::openPage(900); }

    // Rows and their buttons are found by object names that carry the user id, so a null result
    // means that user is no longer listed.
    QWidget *row(qint64 id) const { return page->findChild<QWidget *>(QStringLiteral("blockedUser%1").arg(id)); }
    QPushButton *unblockButton(qint64 id) const
    {
        return page->findChild<QPushButton *>(QStringLiteral("blockedUnblock%1").arg(id));
    }
    // Counts every list load recorded so far; tests take a count before an action and compare it
    // afterwards.
    qsizetype loads() const { return backend->requestsTo("GET", "/users/me/blocks").size(); }

    // Asks to unblock `id` and answers the question with `button`; gives the question's texts.
    QStringList unblock(qint64 id, const char *button)
    {
        QTest::mouseClick(unblockButton(id), Qt::LeftButton);
        auto *dialog = host->findChild<QWidget *>(QStringLiteral("unblockDialog"));
        // If no question appears, no button is pressed and the empty list tells the caller.
        if (!dialog)
            return {};
        // The texts are read before answering, because the dialog goes away once it is answered.
        const QStringList texts = labelTexts(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return !host->findChild<QWidget *>(QStringLiteral("unblockDialog")); }));
        return texts;
    }

    // The backend's block list; the DELETE route changes it the same way the server would.
    json blocked = json::array();
};

TEST_F(BlockedContactsPageTest, EachEntryShowsWhatTheUserHas)
{
    struct Case {
        json user;
        QStringList texts; // title, then the subtitle when there is one
        QColor avatar;
        std::optional<QString> emoji;
    };
    // The avatar colour expected when `avatar_color` is missing or cannot be parsed.
    const QColor grey(0x9E, 0x9E, 0x9E);
    // Four cases. The first has a name, a username, an emoji and a colour with '#'. The second has
    // a colour without '#', and with no name the title and subtitle are both "@bob". The third has
    // only an id, so the title is "@9" and there is no subtitle. The fourth has a name but no
    // username, so only "Ann" is shown.
    const std::vector<Case> cases = {
        { { { "id", 7 }, { "name", "Maria" }, { "username", "maria" }, { "avatar_emoji", "🦊" },
              { "avatar_color", "#112233" } },
            { "Maria", "@maria" }, QColor(0x11, 0x22, 0x33), QStringLiteral("🦊") },
        { { { "id", 8 }, { "username", "bob" }, { "avatar_color", "445566" } }, { "@bob", "@bob" },
            QColor(0x44, 0x55, 0x66), std::nullopt },
        { { { "id", 9 }, { "avatar_color", "not a colour" } }, { "@9" }, grey, std::nullopt },
        { { { "id", 10 }, { "name", "Ann" } }, { "Ann" }, grey, std::nullopt },
    };
    for (const Case &c : cases)
        blocked.push_back(blockedUser(c.user));
    openPage();
    for (const Case &c : cases) {
        const qint64 id = c.user["id"].get<qint64>();
        SCOPED_TRACE(id);
        QWidget *entry = row(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isVisibleTo(page));
        const QStringList texts = labelTexts(entry);
        EXPECT_EQ(texts, c.texts);
        auto *avatar = entry->findChild<AvatarCircle *>();
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->color(), c.avatar);
        EXPECT_EQ(avatar->emoji(), c.emoji);
        ASSERT_NE(unblockButton(id), nullptr);
        EXPECT_EQ(unblockButton(id)->text(), AppLocalizations::of().unblockAction());
    }
}

TEST_F(BlockedContactsPageTest, UnblockingAsksFirstAndLoadsTheListAgain)
{
    const AppLocalizations t = AppLocalizations::of();
    blocked
        = { blockedUser({ { "id", 7 }, { "name", "Maria" }, { "username", "maria" } }), blockedUser({ { "id", 9 } }) };
    openPage();

    // A "no" sends nothing.
    const QStringList asked = unblock(7, "unblockCancel");
    EXPECT_TRUE(asked.contains(t.blockedUnblockTitle(QStringLiteral("maria")))) << asked.join('|').toStdString();
    EXPECT_TRUE(asked.contains(t.blockedUnblockMessage()));
    // Waiting until things settle lets a late DELETE show up before the check that none was sent.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("DELETE", "/users/me/blocks/7").isEmpty());
    EXPECT_NE(row(7), nullptr);

    // Without a username the question names the id.
    const qsizetype before = loads();
    // User 9 has no username, so the question names the id instead.
    EXPECT_TRUE(unblock(9, "unblockConfirm").contains(t.blockedUnblockTitle(QStringLiteral("9"))));
    ASSERT_TRUE(eventually([&] { return !page->isLoading() && loads() == before + 1; }));
    EXPECT_EQ(backend->requestsTo("DELETE", "/users/me/blocks/9").size(), 1);
    EXPECT_EQ(row(9), nullptr);
    ASSERT_NE(row(7), nullptr);
    EXPECT_TRUE(row(7)->isVisibleTo(page));
}

TEST_F(BlockedContactsPageTest, UnblockingTheLastUserLeadsToTheEmptyText)
{
    const AppLocalizations t = AppLocalizations::of();
    blocked = json::array({ blockedUser({ { "id", 7 }, { "username", "maria" } }) });
    openPage();
    EXPECT_FALSE(shows("blockedEmpty"));
    unblock(7, "unblockConfirm");
    ASSERT_TRUE(eventually([&] { return shows("blockedEmpty"); }));
    // The DELETE route emptied the backend's list, and the reload shows the empty text.
    EXPECT_TRUE(blocked.empty());
    const QString text = page->findChild<QLabel *>(QStringLiteral("blockedEmpty"))->text();
    EXPECT_TRUE(text.startsWith(t.blockedEmpty()));
    EXPECT_TRUE(text.endsWith(t.blockedEmptyHint()));
}

TEST_F(BlockedContactsPageTest, ARefusedUnblockKeepsTheList)
{
    const AppLocalizations t = AppLocalizations::of();
    blocked = json::array({ blockedUser({ { "id", 7 }, { "username", "maria" } }) });
    // The canned 403 answers the unblock for user 7.
    backend->reply("DELETE", "/users/me/blocks/7", 403, { { "error", "Not allowed" } });
    openPage();
    const qsizetype before = loads();
    unblock(7, "unblockConfirm");
    ASSERT_TRUE(eventually([&] { return currentTransientBar(page) != nullptr; }));
    // The bar's text starts with the failure message built with an empty detail, and the status
    // code follows somewhere in it.
    EXPECT_TRUE(barText(page).startsWith(t.blockedUnblockFailed(QString()))) << barText(page).toStdString();
    EXPECT_TRUE(barText(page).contains(QStringLiteral("403")));
    EXPECT_EQ(barColour(page), BarColour::Red);
    ASSERT_TRUE(settled());
    // After a refusal the list is not loaded again, so the row stays on screen from the first
    // load.
    EXPECT_EQ(loads(), before) << "a refusal loads nothing again";
    ASSERT_NE(row(7), nullptr);
    EXPECT_TRUE(row(7)->isVisibleTo(page));
}

TEST_F(BlockedContactsPageTest, AFailedLoadOffersARetry)
{
    const AppLocalizations t = AppLocalizations::of();
    blocked = json::array({ blockedUser({ { "id", 7 }, { "username", "maria" } }) });
    // The first load gets a canned 500, so the page opens in its error state.
    backend->reply("GET", "/users/me/blocks", 500, { { "error", "database unavailable" } });
    openPage();
    ASSERT_TRUE(shows("blockedError"));
    const QString message = page->findChild<QLabel *>(QStringLiteral("blockedErrorMessage"))->text();
    EXPECT_TRUE(message.startsWith(t.blockedLoadError(QString()))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("500")));
    auto *retry = page->findChild<QPushButton *>(QStringLiteral("blockedRetry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), t.blockedTryAgain());

    // With the canned reply gone, the retry reaches the route and gets the one blocked user.
    backend->clearReplies();
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return row(7) && row(7)->isVisibleTo(page); }));
    EXPECT_FALSE(shows("blockedError"));
}

TEST_F(BlockedContactsPageTest, TheRefreshButtonLoadsTheListAgain)
{
    openPage();
    EXPECT_TRUE(shows("blockedEmpty"));
    // The user is added on the backend after the page has loaded, so only the refresh button's
    // reload can show it.
    blocked.push_back(blockedUser({ { "id", 12 }, { "name", "Blocked elsewhere" } }));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("blockedRefresh")), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return row(12) && row(12)->isVisibleTo(page); }));
    EXPECT_FALSE(shows("blockedEmpty"));
}

} // namespace
} // namespace moxil::test
