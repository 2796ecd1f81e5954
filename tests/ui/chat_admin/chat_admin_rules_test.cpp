// The rules of chat administration and creation as tables: roles, rights and the edit form's round trip,
// which moderation actions the rights offer, ban entries read leniently, creation failures classified, and
// availability answers read.

#include "core/utils/errors.h"
#include "domain/entities/chat_member.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/chat_ban_entry.h"
#include "presentation/bloc/chat_admin/chat_moderation_bloc.h"
#include "presentation/bloc/chat_admin/chat_roles.h"
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "presentation/bloc/chat_create/square_info.h"
#include "presentation/pages/chat_admin/ban_list_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace moxil {
namespace {

using nlohmann::json;

// Each test reads its expected texts from the English localization loaded here, so cases compare
// against the strings the code itself produces rather than against literals.
class ChatAdminRulesTest : public ::testing::Test {
protected:
    void SetUp() override { l10n = AppLocalizations::load(QStringLiteral("en")); }
    AppLocalizations l10n;
};

// One row per role, checking its label, its colour, whether the role picker offers it and whether
// a member holding it can be edited. The owner is neither offered nor editable, "banned" is
// editable but not offered, and an unknown role falls back to its own name as label and to the
// member colour.
TEST_F(ChatAdminRulesTest, RoleVocabulary)
{
    struct Case {
        const char *role;
        QString label;
        QColor colour;
        bool offered;
        bool editable;
    };
    // Shared by "member", "local" and the unknown role, so it is named once.
    const QColor green(0x4C, 0xAF, 0x50);
    const std::vector<Case> cases = {
        { "owner", l10n.roleOwner(), QColor(0x9C, 0x27, 0xB0), false, false },
        { "admin", l10n.roleAdmin(), QColor(0x21, 0x96, 0xF3), true, true },
        { "moderator", l10n.roleModerator(), QColor(0x00, 0x96, 0x88), true, true },
        { "member", l10n.roleMember(), green, true, true },
        { "local", l10n.roleLocal(), green, true, true },
        { "viewer", l10n.roleViewer(), QColor(0x9E, 0x9E, 0x9E), true, true },
        { "banned", l10n.roleBannedLabel(), QColor(0xF4, 0x43, 0x36), false, true },
        { "superhero", QStringLiteral("superhero"), green, false, true },
    };
    for (const Case &c : cases) {
        // Labels any failure inside the loop with the row's role.
        SCOPED_TRACE(c.role);
        const QString role = QString::fromLatin1(c.role);
        EXPECT_EQ(chatroles::label(role), c.label);
        EXPECT_EQ(chatroles::color(role), c.colour);
        EXPECT_EQ(chatroles::isOffered(role), c.offered);
        EXPECT_EQ(chatroles::canEdit(role), c.editable);
    }
    // The list is in picker order and has the same five roles the isOffered column marks true:
    // owner, banned and the unknown role are left out.
    EXPECT_EQ(chatroles::offered(), QStringList({ "viewer", "member", "local", "moderator", "admin" }));
}

// The display name falls back from name to username to the "user with id" text. The initial is the
// first character of that name, upper-cased ("maria Tamm" gives "M"). For the emoji row the
// initial is the whole emoji, which is two UTF-16 units, not one QChar.
TEST_F(ChatAdminRulesTest, MemberNamesAndInitials)
{
    struct Case {
        json user;
        QString name;
        QString initial;
    };
    const std::vector<Case> cases = {
        { { { "id", 5 }, { "email", "u@example.org" }, { "created_at", "2026-01-01T00:00:00Z" },
              { "updated_at", "2026-01-01T00:00:00Z" }, { "name", "maria Tamm" }, { "username", "maria" } },
            "maria Tamm", "M" },
        { { { "id", 5 }, { "email", "u@example.org" }, { "created_at", "2026-01-01T00:00:00Z" },
              { "updated_at", "2026-01-01T00:00:00Z" }, { "name", "" }, { "username", "jaan" } },
            "jaan", "J" },
        { { { "id", 5 }, { "email", "u@example.org" }, { "created_at", "2026-01-01T00:00:00Z" },
              { "updated_at", "2026-01-01T00:00:00Z" } },
            l10n.userWithId("5"), "U" },
        { nullptr, l10n.userWithId("5"), "U" },
        { { { "id", 5 }, { "email", "u@example.org" }, { "created_at", "2026-01-01T00:00:00Z" },
              { "updated_at", "2026-01-01T00:00:00Z" }, { "name", "😀 Smile" } },
            QString::fromUtf8("😀 Smile"), QString::fromUtf8("😀") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.dump());
        json member = { { "id", 1 }, { "chat_id", 11 }, { "user_id", 5 }, { "role", "member" } };
        // A null user marks the row where the member has no nested user object at all, which must
        // read the same as a user with neither name nor username.
        if (!c.user.is_null())
            member["user"] = c.user;
        const ChatMember read = ChatMember::fromJson(member);
        EXPECT_EQ(chatroles::displayName(read), c.name);
        // The initial is taken from the display name, so both fallback rows get "U" from the
        // English fallback text.
        EXPECT_EQ(chatroles::initial(chatroles::displayName(read)), c.initial);
    }
    // An empty name yields "?" rather than an empty initial.
    EXPECT_EQ(chatroles::initial(QString()), QStringLiteral("?"));
}

// What the edit sheet sends for a member it was opened on, untouched: the member's own role (a banned member
// stays banned, an unknown role stays) and the member's rights; read back, it is the same form.
TEST_F(ChatAdminRulesTest, EditFormKeepsRoleAndRightsThroughARoundTrip)
{
    // Rights in the order toBody must emit them after "role". Bit i of each pattern sets
    // rights[i].
    const char *rights[] = { "can_delete_messages", "can_pin_messages", "can_manage_roles", "can_create_map_points",
        "can_block_users", "can_remove_users", "can_manage_banned" };
    // "banned" and an unknown role are included to show the form keeps roles the picker would not
    // offer.
    for (const char *role : { "banned", "viewer", "member", "local", "moderator", "admin", "superhero" }) {
        // No rights, alternating bits, a mixed set, and all rights. For example, 0b1010101 sets
        // bits 0, 2, 4 and 6: delete messages, manage roles, block users and manage banned.
        for (int pattern : { 0, 0b1010101, 0b0110011, 0b1111111 }) {
            SCOPED_TRACE(std::string(role) + " " + std::to_string(pattern));
            json member = { { "id", 1 }, { "chat_id", 11 }, { "user_id", 5 }, { "role", role } };
            for (int i = 0; i < 7; ++i)
                member[rights[i]] = bool(pattern & (1 << i));
            const MemberEditForm form = MemberEditForm::fromMember(ChatMember::fromJson(member));
            EXPECT_EQ(form.role, QString::fromLatin1(role));
            // An ordered_json keeps insertion order, so the exact key order can be checked below.
            const nlohmann::ordered_json body = form.toBody();
            std::vector<std::string> keys;
            for (const auto &item : body.items())
                keys.push_back(item.key());
            EXPECT_EQ(keys,
                std::vector<std::string>({ "role", "can_delete_messages", "can_pin_messages", "can_manage_roles",
                    "can_create_map_points", "can_block_users", "can_remove_users", "can_manage_banned" }));
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(body[rights[i]].get<bool>(), bool(pattern & (1 << i))) << rights[i];
            // The body carries only the role and rights, so the member's three identifiers are put
            // back before reading it again. Equality with the first form proves nothing is lost in
            // the trip.
            json back = json::parse(body.dump());
            back["id"] = 1;
            back["chat_id"] = 11;
            back["user_id"] = 5;
            EXPECT_EQ(MemberEditForm::fromMember(ChatMember::fromJson(back)), form);
        }
    }
}

// Each of three rights maps to one action, listed only when the right is set and always in the
// order block, delete, ban.
TEST_F(ChatAdminRulesTest, ModerationActionsFollowTheRights)
{
    using A = ModerationAction;
    struct Case {
        bool block, deleteMessages, remove;
        QList<A> actions;
    };
    const std::vector<Case> cases = {
        { false, false, false, {} },
        { true, false, false, { A::temporaryBlock } },
        { false, true, false, { A::deleteMessages } },
        { false, false, true, { A::permanentBan } },
        { true, true, true, { A::temporaryBlock, A::deleteMessages, A::permanentBan } },
        { true, false, true, { A::temporaryBlock, A::permanentBan } },
    };
    for (const Case &c : cases) {
        // Starting from the guest actions, only the three rights under test and the three set
        // below differ from defaults.
        ChatActions actions = ChatActions::guest();
        actions.canBlockUsers = c.block;
        actions.canDeleteMessages = c.deleteMessages;
        actions.canRemoveUsers = c.remove;
        // Rights the page does not read change nothing.
        actions.canManageRoles = actions.canManageBanned = actions.canPinMessages = true;
        EXPECT_EQ(moderationActions(actions), c.actions);
    }
}

// prefilledUsername adds one leading "@" when it is missing and gives an empty text when there is
// no username. collapseDoubleAt only collapses a doubled "@" at the start and leaves one inside
// the name untouched.
TEST_F(ChatAdminRulesTest, UsernameFieldRules)
{
    EXPECT_EQ(prefilledUsername(std::nullopt), QString());
    EXPECT_EQ(prefilledUsername(QStringLiteral("maria")), QStringLiteral("@maria"));
    EXPECT_EQ(prefilledUsername(QStringLiteral("@maria")), QStringLiteral("@maria"));
    EXPECT_EQ(collapseDoubleAt(QStringLiteral("@@maria")), QStringLiteral("@maria"));
    EXPECT_EQ(collapseDoubleAt(QStringLiteral("@maria")), QStringLiteral("@maria"));
    EXPECT_EQ(collapseDoubleAt(QStringLiteral("ma@@ria")), QStringLiteral("ma@@ria"));
}

// fromJson tolerates missing and mistyped fields. A numeric user id is read even when fractional
// (9.7 gives 9), while a text id or a non-object entry gives no id. is_permanent counts only as
// boolean true, so "yes" reads as temporary. An unreadable created_at adds no time, and expires_at
// text goes into the "until" label as it stands.
TEST_F(ChatAdminRulesTest, BanEntriesReadLeniently)
{
    struct Case {
        const char *name;
        json entry;
        std::optional<qint64> userId;
        QString displayName;
        QString kind;
        QString origin;
    };
    // Used in rows with both a name and a username, to show that the name is preferred.
    const json maria = { { "name", "Maria" }, { "username", "maria" } };
    const std::vector<Case> cases = {
        { "permanent with everything",
            { { "user_id", 8 }, { "banned_user", maria }, { "banned_by_user", { { "username", "demo" } } },
                { "is_permanent", true }, { "reason", "spam" }, { "created_at", "not a date" } },
            8, "Maria", l10n.permanentBanTitle(), l10n.bannedByText("demo") },
        { "temporary with an end, real id",
            { { "user_id", 9.7 }, { "banned_user", { { "username", "jaan" } } }, { "expires_at", "tomorrow noon" } }, 9,
            "jaan", l10n.banUntilText("tomorrow noon"), QString() },
        { "nothing but an id", { { "user_id", 4 } }, 4, l10n.userWithId("4"), l10n.temporaryBanLabel(), QString() },
        { "no user id at all", { { "banned_user", maria }, { "is_permanent", "yes" } }, std::nullopt, "Maria",
            l10n.temporaryBanLabel(), QString() },
        { "user id of the wrong kind", { { "user_id", "8" } }, std::nullopt, l10n.userWithId("?"),
            l10n.temporaryBanLabel(), QString() },
        { "not an object", json::array({ 1, 2 }), std::nullopt, l10n.userWithId("?"), l10n.temporaryBanLabel(),
            QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChatBanEntry entry = ChatBanEntry::fromJson(c.entry);
        EXPECT_EQ(entry.userId, c.userId);
        // canUnban holds exactly when a user id was read.
        EXPECT_EQ(entry.canUnban(), c.userId.has_value());
        EXPECT_EQ(BanListModel::displayName(entry), c.displayName);
        EXPECT_EQ(BanListModel::kindText(entry), c.kind);
        EXPECT_EQ(BanListModel::originText(entry), c.origin);
    }
    // A readable creation time joins the author with " · " as local DD.MM.YYYY HH:MM.
    const ChatBanEntry dated = ChatBanEntry::fromJson(
        { { "user_id", 1 }, { "banned_by_user", { { "name", "Demo" } } }, { "created_at", "2026-03-04T05:06:00" } });
    // The time is appended after the author text with the separator.
    EXPECT_EQ(BanListModel::originText(dated), l10n.bannedByText("Demo") + QStringLiteral(" · 04.03.2026 05:06"));
}

// The "insufficient" rows in mixed case and wording show that the funds match ignores case and is
// not tied to one phrase. "Insufficient permissions" shows the word alone is not enough. An HTTP
// status message falls to other.
TEST_F(ChatAdminRulesTest, CreationFailuresAreClassifiedOnce)
{
    using K = ChatCreationError::Kind;
    struct Case {
        const char *text;
        K kind;
    };
    const std::vector<Case> cases = {
        { "insufficient funds", K::insufficientFunds },
        { "Insufficient Tolvens for this", K::insufficientFunds },
        { "INSUFFICIENT FUNDS", K::insufficientFunds },
        { "email_not_verified", K::emailNotVerified },
        { "This location is already occupied by another chat", K::locationTaken },
        { "Insufficient permissions", K::other },
        { "POST /api/chats: the server answered with status 500", K::other },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ChatCreationError error = classifyCreationFailure(QString::fromLatin1(c.text));
        EXPECT_EQ(error.kind, c.kind);
        // The detail equals the input text whatever the kind.
        EXPECT_EQ(error.detail, QString::fromLatin1(c.text));
    }
}

// A discarded value leaves its key out of the square, so rows can test a missing field separately
// from one that is null.
json squareJson(json vertices, json occupied, json central)
{
    json square = json::object();
    if (!vertices.is_discarded())
        square["vertices"] = vertices;
    if (!occupied.is_discarded())
        square["occupied"] = occupied;
    if (!central.is_discarded())
        square["is_central"] = central;
    return square;
}

// listFromAnswer either returns or throws FormatError. Each square needs vertices that are numeric
// pairs (integers accepted), a boolean occupied and a boolean is_central. An empty or absent
// squares list, or an answer that is not an object, also throws.
TEST_F(ChatAdminRulesTest, AvailabilityAnswersAreReadStrictlyButTakeAnyNumber)
{
    const json cell = json::array({ json::array({ 59.43, 24.74 }), json::array({ 59.43, 24.75 }),
        json::array({ 59.44, 24.75 }), json::array({ 59.44, 24.74 }) });
    // Integer literals are coordinates like any other number.
    const json whole = json::array({ json::array({ 59, 24 }), json::array({ 59, 24.01 }), json::array({ 59.01, 24.01 }),
        json::array({ 59.01, 24 }) });
    // The marker squareJson reads as "leave this key out".
    const json discarded = json(json::value_t::discarded);
    struct Case {
        const char *name;
        json data;
        bool valid;
    };
    const std::vector<Case> cases = {
        { "good", { { "squares", { squareJson(cell, false, true) } } }, true },
        { "integer coordinates", { { "squares", { squareJson(whole, false, true) } } }, true },
        { "occupied missing", { { "squares", { squareJson(cell, discarded, true) } } }, false },
        { "central null", { { "squares", { squareJson(cell, false, nullptr) } } }, false },
        { "coordinate as text",
            { { "squares", { squareJson(json::array({ json::array({ "59", 24 }) }), false, true) } } }, false },
        { "vertex not a pair", { { "squares", { squareJson(json::array({ json::array({ 59.0 }) }), false, true) } } },
            false },
        { "empty list", { { "squares", json::array() } }, false },
        { "no list", { { "cells", json::array() } }, false },
        { "data not an object", json::array(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.valid)
            EXPECT_NO_THROW(SquareInfo::listFromAnswer(c.data));
        else
            EXPECT_THROW(SquareInfo::listFromAnswer(c.data), FormatError);
    }
}

// centralSquare takes the square marked is_central, otherwise the first one, and nothing for an
// empty list. chatLocationOf averages the four corners: (59.43+59.43+59.44+59.44)/4 = 59.435 and
// (24.74+24.75+24.75+24.74)/4 = 24.745.
TEST_F(ChatAdminRulesTest, TheChatStandsAtTheCentreOfTheCentralSquare)
{
    const json cell = json::array({ json::array({ 59.43, 24.74 }), json::array({ 59.43, 24.75 }),
        json::array({ 59.44, 24.75 }), json::array({ 59.44, 24.74 }) });
    const json other = json::array({ json::array({ 59.44, 24.74 }), json::array({ 59.44, 24.75 }),
        json::array({ 59.45, 24.75 }), json::array({ 59.45, 24.74 }) });
    // Marked central wins over order; without a mark the first square serves.
    const QList<SquareInfo> marked = SquareInfo::listFromAnswer(
        { { "squares", { squareJson(other, true, false), squareJson(cell, false, true) } } });
    ASSERT_TRUE(centralSquare(marked));
    // The first square is occupied and the marked one is not, so false proves the mark beat the
    // order.
    EXPECT_FALSE(centralSquare(marked)->occupied);
    const QList<SquareInfo> unmarked = SquareInfo::listFromAnswer(
        { { "squares", { squareJson(other, true, false), squareJson(cell, false, false) } } });
    // Neither square is marked, so the first, occupied one is chosen.
    EXPECT_TRUE(centralSquare(unmarked)->occupied);
    EXPECT_FALSE(centralSquare({}));

    // The mean of the corners, on the grid's centre: no floating noise of the sum.
    const std::optional<GeoPoint> at = chatLocationOf(*centralSquare(marked));
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->latitude, 59.435);
    EXPECT_DOUBLE_EQ(at->longitude, 24.745);
    // A default square has no corners and gives no location.
    EXPECT_FALSE(chatLocationOf(SquareInfo {}));
}

} // namespace
} // namespace moxil
