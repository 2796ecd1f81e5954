/*
 * Checks SystemEventData::tryParse, which takes optional text and returns an optional value
 * instead of throwing. The value is missing when the text is absent, not JSON, not an object, or
 * has any field of the wrong kind or range. Otherwise the event name and the optional coordinates,
 * colour, point id, level and squares are filled. hasMap is checked against a table of event
 * names, positions and square lists.
 */
#include "domain/entities/system_event_data.h"

#include <gtest/gtest.h>

#include <optional>

using namespace moxil;

TEST(SystemEventDataEntity, UnreadablePayloadsGiveNothing)
{
    // Each of these must give nothing. The cases include text for lat, a number for event, a
    // square without level or with level as text, squares as an object or holding a number,
    // new_level or point_id as text, a point_id of 1e300 and a numeric chat_color.
    const std::optional<QString> cases[] = {
        std::nullopt,
        QStringLiteral(""),
        QStringLiteral("hello"),
        QStringLiteral("[1, 2]"),
        QStringLiteral("null"),
        QStringLiteral(R"({"event": "checkin", "lat": "55.7"})"),
        QStringLiteral(R"({"event": 5})"),
        QStringLiteral(R"({"event": "checkin", "lat": 1, "lng": 2, "squares": [{"lat": 1, "lng": 2}]})"),
        QStringLiteral(R"({"event": "checkin", "squares": [{"lat": 1, "lng": 2, "level": "1"}]})"),
        QStringLiteral(R"({"event": "checkin", "squares": {"lat": 1}})"),
        QStringLiteral(R"({"event": "checkin", "squares": [7]})"),
        QStringLiteral(R"({"event": "square_upgraded", "new_level": "2"})"),
        QStringLiteral(R"({"event": "point_created", "point_id": "3"})"),
        QStringLiteral(R"({"event": "point_created", "point_id": 1e300})"),
        QStringLiteral(R"({"event": "checkin", "chat_color": 16711680})"),
    };
    for (const auto &text : cases)
        EXPECT_FALSE(SystemEventData::tryParse(text)) << (text ? qPrintable(*text) : "no text");
}

TEST(SystemEventDataEntity, ReadsPayload)
{
    // An integer lat reads as 55.0, point_id 3.7 truncates to 3, and a level of 2.0 is accepted.
    const auto data = SystemEventData::tryParse(QStringLiteral(
        R"({"event": "point_created", "lat": 55, "lng": 37.61, "chat_color": "#00AAFF", "point_id": 3.7,)"
        R"( "new_level": 2, "squares": [{"lat": 55.755, "lng": 37.615, "level": 1}, {"lat": 55.765, "lng": 37.625, "level": 2.0}]})"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->event, QStringLiteral("point_created"));
    EXPECT_EQ(data->lat, 55.0);
    EXPECT_EQ(data->lng, 37.61);
    EXPECT_EQ(data->chatColor, QStringLiteral("#00AAFF"));
    EXPECT_EQ(data->pointId, 3);
    ASSERT_TRUE(data->squares);
    ASSERT_EQ(data->squares->size(), 2);
    EXPECT_EQ((*data->squares)[1].lat, 55.765);
    EXPECT_EQ((*data->squares)[1].lng, 37.625);

    // An empty object parses, giving an empty event name and no optional values.
    const auto empty = SystemEventData::tryParse(QStringLiteral("{}"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->event.isEmpty());
    EXPECT_FALSE(empty->lat || empty->lng || empty->chatColor || empty->squares || empty->pointId);
}

TEST(SystemEventDataEntity, HasMap)
{
    const QString square = QStringLiteral(R"([{"lat": 55.755, "lng": 37.615, "level": 1}])");
    struct Case {
        QString event;
        QString position; // the "lat"/"lng" part
        QString squares;
        bool expected;
    };
    // The default position holds both coordinates; the last two cases replace it to leave lng null
    // or out.
    const QString at = QStringLiteral(R"("lat": 55.75, "lng": 37.61)");
    // hasMap is expected true only for these seven exact, lower-case event names when both
    // coordinates are present and squares is a non-empty array. An empty or null squares list,
    // another name, upper case or a missing lng all give false.
    const Case cases[] = {
        {QStringLiteral("checkin"), at, square, true},
        {QStringLiteral("square_added"), at, square, true},
        {QStringLiteral("square_upgraded"), at, square, true},
        {QStringLiteral("attack_won"), at, square, true},
        {QStringLiteral("square_lost"), at, square, true},
        {QStringLiteral("attack_defended"), at, square, true},
        {QStringLiteral("point_created"), at, square, true},
        {QStringLiteral("checkin"), at, QStringLiteral("[]"), false},
        {QStringLiteral("checkin"), at, QStringLiteral("null"), false},
        {QStringLiteral("chat_renamed"), at, square, false},
        {QStringLiteral("CHECKIN"), at, square, false},
        {QStringLiteral("checkin"), QStringLiteral(R"("lat": 55.75, "lng": null)"), square, false},
        {QStringLiteral("checkin"), QStringLiteral(R"("lng": 37.61)"), square, false},
    };
    for (const Case &c : cases) {
        // %1, %2 and %3 are filled with the event name, the position and the squares text to build
        // each payload.
        const QString text = QStringLiteral(R"({"event": "%1", %2, "squares": %3})").arg(c.event, c.position, c.squares);
        const auto data = SystemEventData::tryParse(text);
        // ASSERT stops the case here because hasMap can only be checked on text that parsed.
        ASSERT_TRUE(data) << qPrintable(text);
        EXPECT_EQ(data->hasMap(), c.expected) << qPrintable(text);
    }
}
