// The chat information rules as tables: what each standing shows, the lifetime choices, colour fallbacks,
// the leaderboard's reading of its entries and the texts failures are shown with.

#include "core/utils/color_utils.h"
#include "core/utils/errors.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat_info/chat_info_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace moxil {
namespace {

using nlohmann::json;

// Builds actions from a role string and three rights that default to false.
ChatActions actions(const char *role, bool territory = false, bool roles = false, bool bans = false)
{
    ChatActions a;
    a.role = QString::fromLatin1(role);
    a.canManageTerritory = territory;
    a.canManageRoles = roles;
    a.canManageBanned = bans;
    return a;
}

// Only the type varies between cases, and the id is fixed at 11. The cases call type 0 a group
// chat and type 4 a direct chat.
Chat chatOfType(std::int64_t type)
{
    Chat chat;
    chat.id = 11;
    chat.type = type;
    return chat;
}

TEST(ChatInfoRules, GatesPerStanding)
{
    struct Case {
        const char *name;
        Chat chat;
        ChatActions actions;
        ChatInfoGates expected;
    };
    // The arguments keep the order of the ChatInfoGates fields: edit, notifications, leave, admin,
    // territory, roles, bans, clear, lifetime.
    const auto gates = [](bool edit, bool notifications, bool leave, bool admin, bool territory, bool roles, bool bans,
                           bool clear, bool lifetime) {
        return ChatInfoGates { edit, notifications, leave, admin, territory, roles, bans, clear, lifetime };
    };
    // Owners get edit and never leave, while admins and members get leave. Admin follows any
    // management right: an admin with only bans gets admin and bans. Clear history appears only
    // for the owner holding every right. Lifetime goes to owners and admins, and for group
    // members, guests and an unknown role it needs a direct chat. A guest of a group chat sees
    // nothing.
    const QList<Case> cases = {
        { "guest of a group chat", chatOfType(0), ChatActions::guest(),
            gates(false, false, false, false, false, false, false, false, false) },
        { "guest of a direct chat", chatOfType(4), ChatActions::guest(),
            gates(false, false, false, false, false, false, false, false, true) },
        { "owner with every right", chatOfType(0), actions("owner", true, true, true),
            gates(true, true, false, true, true, true, true, true, true) },
        { "owner without rights", chatOfType(0), actions("owner"),
            gates(true, true, false, false, false, false, false, false, true) },
        { "admin without rights", chatOfType(0), actions("admin"),
            gates(false, true, true, false, false, false, false, false, true) },
        { "admin with bans only", chatOfType(0), actions("admin", false, false, true),
            gates(false, true, true, true, false, false, true, false, true) },
        { "member of a group chat", chatOfType(0), actions("member"),
            gates(false, true, true, false, false, false, false, false, false) },
        { "member of a direct chat", chatOfType(4), actions("member"),
            gates(false, true, true, false, false, false, false, false, true) },
        { "unknown role", chatOfType(0), actions("moderator", true),
            gates(false, true, true, true, true, false, false, false, false) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chatInfoGates(c.chat, c.actions), c.expected);
    }
}

TEST(ChatInfoRules, LifetimeChoices)
{
    // Loads English so that the translated labels can be compared with fixed texts.
    AppLocalizations::load(QStringLiteral("en"));
    QList<std::int64_t> days;
    QStringList labels;
    for (const TtlOption &option : ttlOptions()) {
        days << option.days;
        labels << translated(option.label);
    }
    // The order is fixed, with 0 standing for infinite and coming last. So ttlOptionIndex(0) is 4,
    // and 14 matches no option.
    EXPECT_EQ(days, (QList<std::int64_t> { 1, 7, 30, 90, 0 }));
    EXPECT_EQ(labels, (QStringList { "24 hours", "7 days", "30 days", "90 days", "Infinite" }));
    EXPECT_EQ(ttlOptionIndex(30), 2);
    EXPECT_EQ(ttlOptionIndex(0), 4);
    EXPECT_EQ(ttlOptionIndex(14), -1);
    EXPECT_EQ(ttlOptions()[1].subtitle, nullptr);
    EXPECT_EQ(translated(ttlOptions()[4].subtitle), QStringLiteral("Infinite — messages never expire on the server"));
}

TEST(ChatInfoRules, LifetimeExplanationMatchesTheCacheCleanUp)
{
    // The cache removes expired copies and, after 48 hours, copies without an expiry unless pinned.
    AppLocalizations::load(QStringLiteral("en"));
    // The check tests for a few phrases rather than the whole sentence, so rewording elsewhere in
    // the text does not break it.
    const QString text = AppLocalizations().ttlSettingsSubtitle();
    EXPECT_TRUE(text.contains(QLatin1String("48 hours")));
    EXPECT_TRUE(text.contains(QLatin1String("pinned")));
    EXPECT_FALSE(text.contains(QLatin1String("stay until you delete them")));
}

TEST(ChatInfoRules, EditStartsWithReadableColourOrTheFirstPaletteColour)
{
    struct Case {
        const char *text;
        QColor expected;
    };
    // Hex is read with or without '#'. Eight digits are alpha first, so "#804ECDC4" has alpha
    // 0x80. A name such as "blue", an empty string and a five-digit value all fall back to
    // 0xE53935.
    const QList<Case> cases = {
        { "#4ECDC4", QColor(0x4E, 0xCD, 0xC4) },
        { "4ecdc4", QColor(0x4E, 0xCD, 0xC4) },
        { "#804ECDC4", QColor(0x4E, 0xCD, 0xC4, 0x80) },
        { "blue", QColor(0xE5, 0x39, 0x35) },
        { "", QColor(0xE5, 0x39, 0x35) },
        { "#12345", QColor(0xE5, 0x39, 0x35) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // rgba() is compared so that the alpha channel is checked as well.
        EXPECT_EQ(editStartColor(QString::fromUtf8(c.text)).rgba(), c.expected.rgba());
    }
    // colorToHex writes upper-case digits after '#'.
    EXPECT_EQ(colorToHex(editStartColor(QStringLiteral("nonsense"))), QStringLiteral("#E53935"));
    // The palette has 22 colours; its first, 0xE53935, is the fallback above, and its last is
    // 0x455A64.
    EXPECT_EQ(chatColorPalette().size(), 22);
    EXPECT_EQ(chatColorPalette().constLast(), QColor(0x45, 0x5A, 0x64));
}

TEST(ChatInfoRules, EditStartsWithTheIconOnlyWhenItIsAnEmoji)
{
    // A plain word such as "chat" gives an empty emoji, while a real emoji passes through
    // unchanged.
    EXPECT_EQ(editStartEmoji(QStringLiteral("chat")), QString());
    EXPECT_EQ(editStartEmoji(QStringLiteral("🏰")), QStringLiteral("🏰"));
    EXPECT_EQ(editStartEmoji(QString()), QString());
}

TEST(ChatInfoRules, LeaderboardEntries)
{
    struct Case {
        const char *name;
        json entry;
        std::int64_t score;
        const char *title;
        const char *username;
        QColor avatar;
    };
    const QColor blueGrey(0x90, 0xA4, 0xAE);
    // A score is truncated toward zero: 12.9 gives 12 and -3.7 gives -3. A score given as a string
    // counts as 0. The title is the name, else the username, else "—". An unreadable or missing
    // avatar colour gives blue grey 0x90A4AE. A value that is not an object gets every default.
    const QList<Case> cases = {
        { "full", { { "score", 12.9 }, { "name", "Maria" }, { "username", "maria" }, { "avatar_color", "#FF5722" } },
            12, "Maria", "maria", QColor(0xFF, 0x57, 0x22) },
        { "no score, username only", { { "username", "jaan" } }, 0, "jaan", "jaan", blueGrey },
        { "nothing", json::object(), 0, "—", "", blueGrey },
        { "bad colour", { { "name", "Kadri" }, { "avatar_color", "zzz" } }, 0, "Kadri", "", blueGrey },
        { "wrong kinds", { { "score", "100" }, { "name", 5 }, { "username", true } }, 0, "—", "", blueGrey },
        { "negative fraction", { { "score", -3.7 } }, -3, "—", "", blueGrey },
        { "not an object", json::array({ 1, 2 }), 0, "—", "", blueGrey },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leaderboard::score(c.entry), c.score);
        EXPECT_EQ(leaderboard::title(c.entry), QString::fromUtf8(c.title));
        EXPECT_EQ(leaderboard::username(c.entry), QString::fromUtf8(c.username));
        EXPECT_EQ(leaderboard::avatarColor(c.entry), c.avatar);
    }
    // Places 1 to 3 get medals and later places get their number.
    EXPECT_EQ(leaderboard::positionLabel(1), QStringLiteral("🥇"));
    EXPECT_EQ(leaderboard::positionLabel(3), QStringLiteral("🥉"));
    EXPECT_EQ(leaderboard::positionLabel(4), QStringLiteral("4"));
    EXPECT_FALSE(leaderboard::isMedal(4));
}

TEST(ChatInfoRules, UsernameRefusalTexts)
{
    AppLocalizations::load(QStringLiteral("en"));
    struct Case {
        const char *failure;
        const char *shown;
    };
    // Matching ignores case, as the upper-case "ALREADY TAKEN" shows. A text that matches no known
    // refusal is shown as it came.
    const QList<Case> cases = {
        { "This username is ALREADY TAKEN", "This username is already taken" },
        { "Name is reserved and cannot be used", "This format is reserved" },
        { "Username may only contain letters", "Username must contain only Latin letters, digits and _" },
        { "Server Busy", "Server Busy" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(usernameErrorText(QString::fromUtf8(c.failure)), QString::fromUtf8(c.shown)) << c.failure;
}

TEST(ChatInfoRules, FailureTextPrefersTheBackendsErrorText)
{
    // The "error" field of an object body wins over the message. A body that is not an object, or
    // no body at all, leaves the message. An ApiError loses its "Exception: " prefix, and a plain
    // exception shows its what() text.
    EXPECT_EQ(
        displayedFailureText(HttpError(QStringLiteral("Bad Request"), 400, json { { "error", "insufficient funds" } })),
        QStringLiteral("insufficient funds"));
    EXPECT_EQ(displayedFailureText(HttpError(QStringLiteral("Server replied: Internal"), 500, json("<html>"))),
        QStringLiteral("Server replied: Internal"));
    EXPECT_EQ(displayedFailureText(HttpError(QStringLiteral("Connection refused"), std::nullopt)),
        QStringLiteral("Connection refused"));
    EXPECT_EQ(displayedFailureText(ApiError(QStringLiteral("Exception: taken"))), QStringLiteral("taken"));
    EXPECT_EQ(displayedFailureText(std::runtime_error("plain")), QStringLiteral("plain"));
}

} // namespace
} // namespace moxil
