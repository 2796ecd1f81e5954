// The start link from the program's arguments and the later links.
#include "platform/deep_links.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using moxil::DeepLinks;

namespace {

TEST(DeepLinksTest, TheStartLinkIsTheFirstArgumentWithAScheme)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> link;
    };
    const std::vector<Case> cases = {
        { {}, std::nullopt },
        { { QStringLiteral("--verbose"), QStringLiteral("notes.txt") }, std::nullopt },
        { { QStringLiteral("") }, std::nullopt },
        { { QStringLiteral("moxil://alice/42") }, QStringLiteral("moxil://alice/42") },
        { { QStringLiteral("--flag"), QStringLiteral("moxil://referral/abc"), QStringLiteral("https://moxil.app/l/x") },
            QStringLiteral("moxil://referral/abc") },
        { { QStringLiteral("https://moxil.app/l/bob/7") }, QStringLiteral("https://moxil.app/l/bob/7") },
        { { QStringLiteral("http://[broken"), QStringLiteral("moxil://email-verified") },
            QStringLiteral("moxil://email-verified") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const std::optional<QUrl> link = DeepLinks::linkFromArguments(c.arguments);
        ASSERT_EQ(link.has_value(), c.link.has_value());
        if (link)
            EXPECT_EQ(*link, QUrl(*c.link));
    }
}

TEST(DeepLinksTest, TheHostSetsTheStartLinkAndDeliversLaterOnes)
{
    DeepLinks *links = DeepLinks::instance();
    links->setArguments({ QStringLiteral("moxil://alice") });
    EXPECT_EQ(links->initialLink(), QUrl(QStringLiteral("moxil://alice")));

    QSignalSpy received(links, &DeepLinks::linkReceived);
    links->deliver(QUrl(QStringLiteral("moxil://bob/3")));
    links->deliver(QUrl()); // not a link
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toUrl(), QUrl(QStringLiteral("moxil://bob/3")));

    links->setArguments({});
    EXPECT_FALSE(links->initialLink().has_value());
}

} // namespace
