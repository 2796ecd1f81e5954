/*
 * Implements the role helpers and the member edit form. Role strings map to localized labels and
 * fixed colours; an unknown role falls back to its own text and to the shared default colour.
 * Member names come from the embedded user, with an id-based fallback. The form copies a member's
 * role and rights and serialises them in a fixed key order for the update request.
 */
#include "presentation/bloc/chat_admin/chat_roles.h"

#include "generated/l10n/app_localizations.h"

#include <nlohmann/json.hpp>

namespace moxil {

namespace chatroles {

namespace {

AppLocalizations texts()
{
    // When no localization is current, a default-constructed AppLocalizations stands in, so label
    // and displayName still get some text.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

const QStringList &offered()
{
    // This list is built once on first use and its order is the sheet's order. Owner and banned
    // are left out, so neither can be picked.
    static const QStringList roles { viewer, member, local, moderator, admin };
    return roles;
}

bool isOffered(const QString &role)
{
    return offered().contains(role);
}

QString label(const QString &role)
{
    const AppLocalizations l10n = texts();
    if (role == owner)
        return l10n.roleOwner();
    if (role == admin)
        return l10n.roleAdmin();
    if (role == moderator)
        return l10n.roleModerator();
    if (role == member)
        return l10n.roleMember();
    if (role == local)
        return l10n.roleLocal();
    if (role == viewer)
        return l10n.roleViewer();
    if (role == banned)
        return l10n.roleBannedLabel();
    // An unknown role such as "guest" is shown as "guest".
    return role;
}

QColor color(const QString &role)
{
    if (role == owner)
        return QColor(0x9C, 0x27, 0xB0);
    if (role == admin)
        return QColor(0x21, 0x96, 0xF3);
    if (role == moderator)
        return QColor(0x00, 0x96, 0x88);
    if (role == viewer)
        return QColor(0x9E, 0x9E, 0x9E);
    if (role == banned)
        return QColor(0xF4, 0x43, 0x36);
    return QColor(0x4C, 0xAF, 0x50); // member, local and any other role
}

bool canEdit(const QString &role)
{
    // Only the owner's row is locked; a banned member or one with an unknown role can still be
    // edited.
    return role != owner;
}

std::optional<QString> memberName(const ChatMember &member)
{
    if (!member.user)
        return std::nullopt;
    // An empty string counts as missing, so a user with name "" and username "bob" shows "bob".
    if (member.user->name && !member.user->name->isEmpty())
        return member.user->name;
    if (member.user->username && !member.user->username->isEmpty())
        return member.user->username;
    return std::nullopt;
}

QString displayName(const ChatMember &member)
{
    return memberName(member).value_or(texts().userWithId(QString::number(member.userId)));
}

QString initial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A whole character, also outside the basic plane.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    // The first character is upper-cased after trimming, so "  émile" gives "É"; a lone high
    // surrogate at the end takes length 1.
    return trimmed.left(length).toUpper();
}

} // namespace chatroles

MemberEditForm MemberEditForm::fromMember(const ChatMember &member)
{
    MemberEditForm form;
    // Only an empty role is replaced, by "member". "banned" or an unknown role is kept, so saving
    // without a change sends it back.
    form.role = member.role.isEmpty() ? chatroles::member : member.role;
    form.canDeleteMessages = member.canDeleteMessages;
    form.canPinMessages = member.canPinMessages;
    form.canManageRoles = member.canManageRoles;
    form.canCreateMapPoints = member.canCreateMapPoints;
    form.canBlockUsers = member.canBlockUsers;
    form.canRemoveUsers = member.canRemoveUsers;
    form.canManageBanned = member.canManageBanned;
    return form;
}

nlohmann::ordered_json MemberEditForm::toBody() const
{
    // ordered_json keeps insertion order, so the keys go out exactly in the order written below.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["role"] = role.toStdString();
    body["can_delete_messages"] = canDeleteMessages;
    body["can_pin_messages"] = canPinMessages;
    body["can_manage_roles"] = canManageRoles;
    body["can_create_map_points"] = canCreateMapPoints;
    body["can_block_users"] = canBlockUsers;
    body["can_remove_users"] = canRemoveUsers;
    body["can_manage_banned"] = canManageBanned;
    return body;
}

} // namespace moxil
