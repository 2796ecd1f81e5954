// The start link from the program's arguments, the later links, and a link's parts read as written.
#include "platform/deep_links.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using moxil::DeepLinks;

namespace {

// Each case lists program arguments and the link expected from them: nullopt when none qualifies,
// otherwise the first argument that reads as a link. A Windows path, an empty string, text holding
// a space or a line break, a scheme that starts with a digit, a bare scheme with nothing after it
// and an unclosed bracket are all passed over, and a later argument still counts.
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
        { { QStringLiteral("C:\\Users\\me\\file.txt"), QStringLiteral("moxil://7") }, QStringLiteral("moxil://7") },
        { { QStringLiteral("moxil://alice/42") }, QStringLiteral("moxil://alice/42") },
        { { QStringLiteral("--flag"), QStringLiteral("moxil://referral/abc"), QStringLiteral("https://moxil.app/l/x") },
            QStringLiteral("moxil://referral/abc") },
        { { QStringLiteral("https://moxil.app/l/bob/7") }, QStringLiteral("https://moxil.app/l/bob/7") },
        { { QStringLiteral("http://[broken"), QStringLiteral("moxil://email-verified") },
            QStringLiteral("moxil://email-verified") },
        { { QStringLiteral("moxil://a b"), QStringLiteral("moxil://a..b") }, QStringLiteral("moxil://a..b") },
        { { QStringLiteral("moxil://x\ny"), QStringLiteral("1moxil://x"), QStringLiteral("moxil:") }, std::nullopt },
    };
    for (const Case &c : cases) {
        // The joined arguments name the failing case in the test output.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(DeepLinks::linkFromArguments(c.arguments), c.link);
    }
}

TEST(DeepLinksTest, TheHostIsTheAuthorityAsWritten)
{
    struct Case {
        QString link;
        QString scheme;
        QString host;
        QStringList segments;
    };
    const std::vector<Case> cases = {
        { "moxil://7", "moxil", "7", {} },
        { "moxil://0x1f", "moxil", "0x1f", {} },
        { "moxil://1.2.3.4/x", "moxil", "1.2.3.4", { "x" } },
        { "moxil://a..b", "moxil", "a..b", {} },
        { "moxil://-x", "moxil", "-x", {} },
        { "moxil://x-", "moxil", "x-", {} },
        { "MOXIL://Alice", "moxil", "alice", {} },
        { "moxil://user:pw@Bob:99/a%20b/?q=1#f", "moxil", "bob", { "a b", "" } },
        { "https://[::1]:8080/l/alice", "https", "[::1]", { "l", "alice" } },
        { "https://h/a/b%20c/", "https", "h", { "a", "b c", "" } },
        { "https://h/", "https", "h", {} },
        { "moxil:alice", "moxil", "", { "alice" } },
        { "moxil://", "moxil", "", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const std::optional<DeepLinks::Parts> parts = DeepLinks::split(c.link);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->scheme, c.scheme);
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->segments, c.segments);
    }
    // Text without a scheme and an unclosed bracket give no parts at all.
    EXPECT_FALSE(DeepLinks::split(QStringLiteral("no link")));
    EXPECT_FALSE(DeepLinks::split(QStringLiteral("https://[::1/x")));
}

TEST(DeepLinksTest, TheHostSetsTheStartLinkAndDeliversLaterOnes)
{
    // The instance is shared, so the start link set here is cleared at the end and no state is
    // left for other tests.
    DeepLinks *links = DeepLinks::instance();
    links->setArguments({ QStringLiteral("moxil://alice") });
    EXPECT_EQ(links->initialLink(), QStringLiteral("moxil://alice"));

    QSignalSpy received(links, &DeepLinks::linkReceived);
    links->deliver(QStringLiteral("moxil://7"));
    // Only the first delivery is a link. The empty string and the text carrying a carriage return
    // are dropped without a signal, which is why exactly one emission is expected.
    links->deliver(QString()); // not a link
    links->deliver(QStringLiteral("moxil://a\rb"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toString(), QStringLiteral("moxil://7"));

    links->setArguments({});
    EXPECT_FALSE(links->initialLink().has_value());
}

} // namespace
