/*
 * Pure rules behind the chat info pages: which controls the user's role and rights unlock, the
 * public link, the fixed lifetime choices and colour palette, the edit page's starting values, how
 * failures become display text, and how leaderboard JSON entries are read. Nothing here keeps
 * state apart from function-local statics built once on first use, so every result depends only on
 * the arguments.
 */
#include "presentation/pages/chat_info/chat_info_rules.h"

#include "core/utils/color_utils.h"
#include "core/utils/errors.h"
#include "presentation/bloc/chat/chat_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

ChatInfoGates chatInfoGates(const Chat &chat, const ChatActions &actions)
{
    const QString &role = actions.role;
    const bool owner = role == QLatin1String("owner");
    const bool guest = role == QLatin1String("guest");
    ChatInfoGates gates;
    gates.edit = owner;
    gates.notifications = !guest;
    // Roles are compared as exact lowercase strings. For example, "member" may leave, while
    // "owner" and "guest" may not; any unknown role counts as a plain member.
    gates.leave = !owner && !guest;
    gates.territory = actions.canManageTerritory;
    gates.roles = actions.canManageRoles;
    gates.bans = actions.canManageBanned;
    // Any one management right opens the administration block. Clearing history also needs
    // ownership, so an owner who holds none of the three rights gets no clear-history row.
    gates.administration = gates.territory || gates.roles || gates.bans;
    gates.clearHistory = gates.administration && owner;
    // Lifetime does not depend on the management rights: anyone in a direct chat qualifies, while
    // in any other chat only "owner" or "admin" does.
    gates.messageLifetime = chat.type == Chat::directType || owner || role == QLatin1String("admin");
    return gates;
}

QString chatLink(const QString &username)
{
    return QString::fromLatin1(chattext::webSiteAddress) + u'/' + username;
}

const QList<TtlOption> &ttlOptions()
{
    // This order is the display order, and ttlOptionIndex returns positions in it; 0 days, meaning
    // no limit, comes last.
    static const QList<TtlOption> options = {
        { 1, &AppLocalizations::ttl24h, &AppLocalizations::ttl24hSubtitle },
        { 7, &AppLocalizations::ttl7d, nullptr },
        { 30, &AppLocalizations::ttl30d, &AppLocalizations::ttl30dSubtitle },
        { 90, &AppLocalizations::ttl90d, nullptr },
        { 0, &AppLocalizations::ttlInfinite, &AppLocalizations::messageLifetimeInfinite },
    };
    return options;
}

int ttlOptionIndex(std::int64_t days)
{
    const QList<TtlOption> &options = ttlOptions();
    for (int i = 0; i < options.size(); ++i) {
        // A linear search over the five choices: 30 gives 2, 0 gives 4, and 14 gives -1.
        if (options[i].days == days)
            return i;
    }
    return -1;
}

const QList<QColor> &chatColorPalette()
{
    // Built once by the lambda on the first call. The table order is the display order, and its
    // first entry is the edit page's fallback colour.
    static const QList<QColor> palette = [] {
        const unsigned values[] = { 0xE53935, 0xD81B60, 0xAD1457, 0x8E24AA, 0x6A1B9A, 0x3949AB, 0x1565C0, 0x1E88E5,
            0x039BE5, 0x00ACC1, 0x00838F, 0x00897B, 0x2E7D32, 0x43A047, 0x7CB342, 0xF9A825, 0xEF6C00, 0xE64A19,
            0x6D4C41, 0x546E7A, 0x757575, 0x455A64 };
        QList<QColor> colors;
        for (unsigned value : values)
            colors.append(QColor::fromRgb(value));
        return colors;
    }();
    return palette;
}

QColor editStartColor(const QString &colorText)
{
    return hexToColorOr(colorText, chatColorPalette().first());
}

QString editStartEmoji(const QString &icon)
{
    return isEmoji(icon) ? icon : QString();
}

QString displayedFailureText(const std::exception &error)
{
    QString text;
    // For a backend refusal, a string "error" member of an object body is preferred. A body that
    // is not an object, or an "error" member that is not a string, falls through to the HTTP
    // error's own message.
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        const nlohmann::json &body = http->body();
        if (body.is_object()) {
            const auto found = body.find("error");
            if (found != body.end() && found->is_string())
                text = QString::fromStdString(found->get<std::string>());
        }
        if (text.isEmpty())
            text = http->message();
    } else if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error)) {
        text = moxilError->message();
    } else {
        // Any other exception uses what(), read as UTF-8.
        text = QString::fromUtf8(error.what());
    }
    static const QString prefix = QStringLiteral("Exception: ");
    // Only the first occurrence is removed, wherever it sits in the text. For example, "Exception:
    // Exception: x" becomes "Exception: x".
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

QString usernameErrorText(const QString &failure)
{
    // Matching is by lowercase substring of the backend's wording. The checks run in order and the
    // first match wins; unmatched text comes back unchanged.
    const QString lower = failure.toLower();
    if (lower.contains(QLatin1String("already taken")))
        return translated(&AppLocalizations::usernameTaken);
    if (lower.contains(QLatin1String("reserved and cannot")))
        return translated(&AppLocalizations::usernameReservedFormat);
    if (lower.contains(QLatin1String("username may only contain")))
        return translated(&AppLocalizations::usernameInvalidChars);
    return failure;
}

namespace leaderboard {

namespace {

QString textMember(const nlohmann::json &entry, const char *key)
{
    // A non-object entry, a missing key and a non-string value all read as empty.
    if (!entry.is_object())
        return {};
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

QString positionLabel(int position)
{
    switch (position) {
    case 1:
        return QStringLiteral("🥇");
    case 2:
        return QStringLiteral("🥈");
    case 3:
        return QStringLiteral("🥉");
    default:
        return QString::number(position);
    }
}

bool isMedal(int position)
{
    return position >= 1 && position <= 3;
}

std::int64_t score(const nlohmann::json &entry)
{
    if (!entry.is_object())
        return 0;
    const auto found = entry.find("score");
    if (found == entry.end() || !found->is_number())
        return 0;
    // Integers come back as stored. Floating values are truncated toward zero, so 12.9 gives 12
    // and -3.7 gives -3.
    if (found->is_number_integer())
        return found->is_number_unsigned() ? std::int64_t(found->get<std::uint64_t>()) : found->get<std::int64_t>();
    const double value = std::trunc(found->get<double>());
    // NaN, infinities and magnitudes above 9.0e18 give 0, which keeps the conversion to int64
    // within that type's range.
    if (!std::isfinite(value) || std::abs(value) > 9.0e18)
        return 0;
    return std::int64_t(value);
}

QString title(const nlohmann::json &entry)
{
    // An empty "name" falls back just like a missing one, so {"name":"","username":"u1"} gives
    // "u1".
    const QString name = textMember(entry, "name");
    if (!name.isEmpty())
        return name;
    const QString user = textMember(entry, "username");
    if (!user.isEmpty())
        return user;
    return QStringLiteral("—");
}

QString username(const nlohmann::json &entry)
{
    return textMember(entry, "username");
}

QColor avatarColor(const nlohmann::json &entry)
{
    return hexToColorOr(textMember(entry, "avatar_color"), QColor(0x90, 0xA4, 0xAE));
}

QString avatarEmoji(const nlohmann::json &entry)
{
    return textMember(entry, "avatar_emoji");
}

} // namespace leaderboard

} // namespace moxil
