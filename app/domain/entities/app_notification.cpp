/*
 * Reads an in-app notification from backend JSON. The wire type name is looked up in a fixed table
 * of twenty names, and dates have over-long fractions trimmed before ISO parsing. Every other
 * field is read as optional text or as a truncated integer. copyWith gives the read copy of a
 * notification.
 */
#include "domain/entities/app_notification.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace moxil {

using namespace jsonread;

namespace {
// The backend may send nanoseconds; only the first run of more than six fraction digits is cut to six.
DateTime _parseDate(QString text)
{
    // The pattern needs a dot, six digits and at least one more digit. For "10:00:00.123456789Z"
    // the match is ".123456789" and capture 1 is ".123456", so the text becomes
    // "10:00:00.123456Z". A fraction of six digits or fewer does not match and is left as it is.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{6})\\d+"));
    if (const auto match = longFraction.match(text); match.hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(), match.captured(1));
    // Text that is still not ISO-8601 makes this throw, and fromJson throws with it.
    return parseIsoOrThrow(text);
}

// The table lists one entry per enumerator except unknown, in the enum's order, so its size of 20
// must grow with the enum.
constexpr std::array<std::pair<char16_t const *, NotificationType>, 20> wireNames{{
    {u"square_attack", NotificationType::squareAttack},
    {u"square_captured", NotificationType::squareCaptured},
    {u"square_lost", NotificationType::squareLost},
    {u"square_defended", NotificationType::squareDefended},
    {u"checkin_at_point", NotificationType::checkinAtPoint},
    {u"daily_checkin_count", NotificationType::dailyCheckinCount},
    {u"point_expiring_week", NotificationType::pointExpiringWeek},
    {u"point_expiring_day", NotificationType::pointExpiringDay},
    {u"point_expiring_today", NotificationType::pointExpiringToday},
    {u"tolven_invite_reward", NotificationType::tolvenInviteReward},
    {u"commission_earned", NotificationType::commissionEarned},
    {u"reply_in_chat", NotificationType::replyInChat},
    {u"reputation_increased", NotificationType::reputationIncreased},
    {u"reputation_can_points", NotificationType::reputationCanPoints},
    {u"reputation_cannot_send", NotificationType::reputationCannotSend},
    {u"temp_banned", NotificationType::tempBanned},
    {u"perm_banned", NotificationType::permBanned},
    {u"message_reported", NotificationType::messageReported},
    {u"report_confirmed", NotificationType::reportConfirmed},
    {u"chat_absorbed", NotificationType::chatAbsorbed},
}};
} // namespace

NotificationType notificationTypeFromString(QStringView wireName)
{
    // This is a linear, exact UTF-16 comparison with no case folding, and the first equal name
    // wins.
    for (const auto &[name, type] : wireNames) {
        if (wireName == QStringView(name))
            return type;
    }
    // This is also the result for the empty text that a missing "type" reads as.
    return NotificationType::unknown;
}

AppNotification AppNotification::fromJson(const Json &json)
{
    AppNotification n;
    n.id = truncated(json, "id");
    // A missing "type" falls back to empty text, which maps to unknown rather than failing.
    n.type = notificationTypeFromString(text(json, "type", QString()));
    n.isRead = flag(json, "is_read", false);
    // Unlike "type", this field is read with no fallback.
    n.createdAt = _parseDate(text(json, "created_at"));
    n.chatId = optionalTruncated(json, "chat_id");
    n.chatName = optionalText(json, "chat_name");
    n.messageId = optionalText(json, "message_id");
    n.pointId = optionalTruncated(json, "point_id");
    n.pointName = optionalText(json, "point_name");
    n.amount = optionalTruncated(json, "amount");
    n.count = optionalTruncated(json, "count");
    n.daysLeft = optionalTruncated(json, "days_left");
    n.reputationScore = optionalTruncated(json, "reputation_score");
    n.actorName = optionalText(json, "actor_name");
    // An absent "ban_until" leaves banUntil unset. When it is present, it gets the same fraction
    // trimming as created_at.
    if (const auto banUntil = optionalText(json, "ban_until"))
        n.banUntil = _parseDate(*banUntil);
    n.reportId = optionalTruncated(json, "report_id");
    n.messagePreview = optionalText(json, "message_preview");
    n.newChatId = optionalTruncated(json, "new_chat_id");
    n.newChatName = optionalText(json, "new_chat_name");
    return n;
}

// Every field is copied and only isRead is forced to true, so calling this on an already-read
// notification returns an equal copy.
AppNotification AppNotification::copyWith() const
{
    AppNotification copy = *this;
    copy.isRead = true;
    return copy;
}

} // namespace moxil
