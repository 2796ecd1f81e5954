#pragma once

// The role vocabulary of chat members and the member edit form. Roles the backend sends but the edit sheet
// does not offer ("owner", "banned", anything unknown) are shown as they are; editing such a member keeps
// the role unless the user picks another one, so opening and saving the sheet never unbans anybody.

#include "domain/entities/chat_member.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace moxil {

namespace chatroles {

inline const QString owner = QStringLiteral("owner");
inline const QString admin = QStringLiteral("admin");
inline const QString moderator = QStringLiteral("moderator");
inline const QString member = QStringLiteral("member");
inline const QString local = QStringLiteral("local");
inline const QString viewer = QStringLiteral("viewer");
inline const QString banned = QStringLiteral("banned");

// The roles the edit sheet offers, in its order.
const QStringList &offered();
bool isOffered(const QString &role);
// The label shown for a role; an unknown role shows its own text.
QString label(const QString &role);
QColor color(const QString &role);
// Every row but the owner's opens the edit sheet.
bool canEdit(const QString &role);

// The member's name for display: the embedded user's name, else username; absent when neither is there.
std::optional<QString> memberName(const ChatMember &member);
// memberName, or "User <id>".
QString displayName(const ChatMember &member);
// The first character of the display name in upper case, "?" for an empty name.
QString initial(const QString &name);

} // namespace chatroles

// What the member edit sheet sends: the role and the seven rights.
struct MemberEditForm {
    QString role = chatroles::member;
    bool canDeleteMessages = false;
    bool canPinMessages = false;
    bool canManageRoles = false;
    bool canCreateMapPoints = false;
    bool canBlockUsers = false;
    bool canRemoveUsers = false;
    bool canManageBanned = false;

    // The member's role as it is (also "banned" or an unknown role) and its rights.
    static MemberEditForm fromMember(const ChatMember &member);
    // The update body, all eight keys in the backend's order.
    nlohmann::ordered_json toBody() const;

    bool operator==(const MemberEditForm &) const = default;
};

} // namespace moxil
