/*
 * Turns a RouteMatch into each page's input struct by reading the path and query parameters and
 * the untyped extra. Small helpers accept a QVariant only when it holds exactly the expected type
 * and otherwise return an empty optional. Each from() starts from defaults and fills in only what
 * it finds, so a missing or wrongly typed extra leaves the fallback values.
 * UserProfileInputs::toExtra writes the same map shape that its from() reads back.
 */
#include "presentation/navigation/route_inputs.h"

#include <QRegularExpression>
#include <QVariantHash>
#include <QVariantMap>

#include <limits>

namespace moxil {

namespace {

const QString chatFallbackName = QStringLiteral("Chat");

// Only a value stored as QString counts; a number or a byte array that could convert to text
// yields nothing.
std::optional<QString> text(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// Any integer or floating metatype is widened to double, while bool, char and text are refused; so
// a "lat" given as the text "40.7" leaves the map without a centre.
std::optional<double> number(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// An integer, or a text that writes one in decimal digits (an extra can come from a link or a notification).
std::optional<std::int64_t> integer(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        // An optional minus and at least one digit: "-12" and "007" pass, while "+5", " 5" and
        // "1.0" do not.
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
        const QString text = value.toString();
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        // A digit run beyond the 64-bit range still matches the pattern, so ok is false there and
        // the result is empty.
        const qlonglong number = text.toLongLong(&ok, 10);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return value.toLongLong();
    // An unsigned value above the signed 64-bit maximum would turn into a negative id, so it is
    // refused; smaller ones convert unchanged.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

// An extra map with text keys, or none.
std::optional<QVariantMap> textKeyedMap(const QVariant &extra)
{
    switch (extra.metaType().id()) {
    case QMetaType::QVariantMap:
        return extra.toMap();
    // A hash is copied key by key into a map, so callers read a single type.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = extra.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return std::nullopt;
    }
}

// Exact metatype match only: no conversion is attempted, so a value of any other type reads as
// absent.
template<typename T>
std::optional<T> valueOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    return std::nullopt;
}

} // namespace

MapArea initialMapArea()
{
    return {GeoPoint{40.7128, -74.006}, GeoPoint{40.7228, -73.996}};
}

MapPageInputs MapPageInputs::from(const RouteMatch &match)
{
    MapPageInputs inputs;
    const std::optional<QVariantMap> map = textKeyedMap(match.extra);
    if (!map)
        return inputs;
    const std::optional<double> lat = number(map->value(QStringLiteral("lat")));
    const std::optional<double> lng = number(map->value(QStringLiteral("lng")));
    // Both coordinates are needed; one alone leaves initialCenter empty.
    if (lat && lng)
        inputs.initialCenter = GeoPoint{*lat, *lng};
    inputs.initialTag = text(map->value(QStringLiteral("tag")));
    return inputs;
}

ChatScreenInputs ChatScreenInputs::from(const RouteMatch &match)
{
    ChatScreenInputs inputs;
    inputs.chatId = match.pathParameter(QStringLiteral("chatId"));
    // A plain text extra names the chat; the direct-chat map below overrides this name.
    inputs.name = text(match.extra).value_or(chatFallbackName);
    // Checking presence keeps "?messageId=" (an empty value) apart from no parameter at all.
    if (match.hasQueryParameter(QStringLiteral("messageId")))
        inputs.messageId = match.queryParameters.value(QStringLiteral("messageId"));
    const QVariantMap direct = match.extra.toMap();
    // Only a QVariantMap carrying "peerUserId" switches to the direct mode, the shape
    // directChatExtra builds; a hash, or a map without that key, stays regular.
    if (match.extra.metaType().id() == QMetaType::QVariantMap && direct.contains(QStringLiteral("peerUserId"))) {
        inputs.name = text(direct.value(QStringLiteral("name"))).value_or(chatFallbackName);
        inputs.mode = ChatMode::direct;
        inputs.peerUserId = direct.value(QStringLiteral("peerUserId")).toLongLong();
        inputs.peerUsername = text(direct.value(QStringLiteral("peerUsername")));
    }
    return inputs;
}

QVariantMap directChatExtra(const QString &name, std::int64_t peerUserId, const QString &peerUsername)
{
    return { { QStringLiteral("name"), name },
        { QStringLiteral("peerUserId"), QVariant::fromValue<qint64>(peerUserId) },
        { QStringLiteral("peerUsername"), peerUsername } };
}

ChatModerationInputs ChatModerationInputs::from(const RouteMatch &match)
{
    ChatModerationInputs inputs;
    inputs.chatId = match.pathParameter(QStringLiteral("chatId"));
    inputs.actions = ChatActions::guest();
    // A bare ChatActions extra takes precedence; a map without a ChatActions value under "actions"
    // keeps the guest actions.
    if (const std::optional<ChatActions> actions = valueOf<ChatActions>(match.extra)) {
        inputs.actions = *actions;
    } else if (const std::optional<QVariantMap> map = textKeyedMap(match.extra)) {
        inputs.actions = valueOf<ChatActions>(map->value(QStringLiteral("actions"))).value_or(ChatActions::guest());
        inputs.targetUsername = text(map->value(QStringLiteral("targetUsername")));
    }
    return inputs;
}

InviteInputs InviteInputs::from(const RouteMatch &match)
{
    return {match.pathParameter(QStringLiteral("chatId")), text(match.extra).value_or(chatFallbackName)};
}

EditChatInputs EditChatInputs::from(const RouteMatch &match)
{
    return {valueOf<Chat>(match.extra)};
}

PointsListInputs PointsListInputs::from(const RouteMatch &match)
{
    return {match.queryParameters.value(QStringLiteral("chatId"), QString())};
}

UserProfileInputs UserProfileInputs::from(const RouteMatch &match)
{
    UserProfileInputs inputs;
    inputs.username = match.pathParameter(QStringLiteral("username"));
    const std::optional<QVariantMap> map = textKeyedMap(match.extra);
    if (!map)
        return inputs;
    inputs.name = text(map->value(QStringLiteral("name")));
    inputs.avatarEmoji = text(map->value(QStringLiteral("avatarEmoji")));
    inputs.avatarColor = text(map->value(QStringLiteral("avatarColor")));
    inputs.bio = text(map->value(QStringLiteral("bio")));
    inputs.userId = integer(map->value(QStringLiteral("userId")));
    inputs.fromChatId = text(map->value(QStringLiteral("fromChatId")));
    inputs.fromChatName = text(map->value(QStringLiteral("fromChatName")));
    return inputs;
}

QVariantMap UserProfileInputs::toExtra() const
{
    QVariantMap extra;
    // Absent optionals add no key, so from() reads them as absent again.
    const auto put = [&extra](const char *key, const std::optional<QString> &value) {
        if (value)
            extra.insert(QString::fromLatin1(key), *value);
    };
    put("name", name);
    put("avatarEmoji", avatarEmoji);
    put("avatarColor", avatarColor);
    put("bio", bio);
    if (userId)
        extra.insert(QStringLiteral("userId"), QVariant::fromValue<qlonglong>(*userId));
    put("fromChatId", fromChatId);
    put("fromChatName", fromChatName);
    return extra;
}

RegisterInputs RegisterInputs::from(const RouteMatch &match)
{
    RegisterInputs inputs;
    // Presence, not emptiness, decides: "?referralToken=" gives an empty token rather than none.
    if (match.hasQueryParameter(QStringLiteral("referralToken")))
        inputs.referralToken = match.queryParameters.value(QStringLiteral("referralToken"));
    return inputs;
}

} // namespace moxil
