/*
 * Turns JSON values from the entity readers into integers, texts and DateTimes, throwing
 * FormatError, RangeError or ConversionError on values they refuse. castToDateTime and
 * parseDateTime try the same steps in turn: an integer as epoch milliseconds, text beginning
 * "0001-" as now, a zoned ISO parse, then a plain ISO parse that throws. castToDateTime also
 * converts to local time and throws on other types, while parseDateTime returns now for them.
 */
#include "core/utils/data_converters.h"

#include "core/utils/errors.h"
#include "core/utils/json_read.h"

#include <QRegularExpression>

#include <cmath>

namespace moxil {

namespace {
QString textForm(const nlohmann::json &value)
{
    if (value.is_string())
        return jsonread::toQString(value);
    // Unsigned is tested first: nlohmann counts unsigned numbers as integers too, and values above
    // the int64 range would not fit get<std::int64_t>. Anything else, such as a real, a boolean,
    // an array or an object, becomes its JSON text.
    if (value.is_number_unsigned()) // ids are hot: skip the serializer for plain integers
        return QString::number(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    return QString::fromStdString(value.dump());
}
} // namespace

DateTime parseIsoOrThrow(const QString &text)
{
    if (auto parsed = DateTime::parseIso(text))
        return *parsed;
    throw FormatError(QStringLiteral("Invalid date format: %1").arg(text));
}

std::int64_t DataConverters::castToInt(const nlohmann::json &value)
{
    if (value.is_string()) {
        static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?\\d+")));
        const QString text = jsonread::toQString(value);
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        // Both checks must pass: the pattern allows only an optional sign and digits, and ok
        // catches overflow, so "+42" gives 42 while twenty nines throw.
        if (!integer.match(text).hasMatch() || !ok)
            throw FormatError(QStringLiteral("Invalid integer: %1").arg(text));
        return n;
    }
    if (value.is_number_integer())
        return jsonread::int64Of(value, "integer");
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound is 2^63, where int64 ends; 3.9 truncates to 3 and -3.9 to -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2233720368547758e18)
            throw RangeError(QStringLiteral("Number out of range: %1").arg(d));
        return std::int64_t(std::trunc(d));
    }
    return 0;
}

QString DataConverters::castToString(const nlohmann::json &value)
{
    if (value.is_null())
        throw ConversionError(QStringLiteral("CastToString failure"));
    return textForm(value);
}

DateTime DataConverters::castToDateTime(const nlohmann::json &value)
{
    if (value.is_string()) {
        const std::string &utf8 = value.get_ref<const std::string &>();
        if (utf8.starts_with("0001-"))
            return DateTime::now();
        if (const auto zoned = DateTime::parseZonedIso(utf8))
            return zoned->toLocal();
        return parseIsoOrThrow(jsonread::toQString(value)).toLocal();
    }
    if (value.is_number_integer())
        return DateTime::fromMillis(jsonread::int64Of(value, "date"), false);
    throw ConversionError(QStringLiteral("CastToDateTime failure ") + textForm(value));
}

DateTime parseDateTime(const nlohmann::json &value)
{
    if (value.is_number_integer())
        return DateTime::fromMillis(jsonread::int64Of(value, "date"), false);
    if (value.is_string()) {
        const std::string &utf8 = value.get_ref<const std::string &>();
        if (!utf8.starts_with("0001-")) {
            if (const auto zoned = DateTime::parseZonedIso(utf8))
                return *zoned;
            return parseIsoOrThrow(jsonread::toQString(value));
        }
    }
    return DateTime::now();
}

} // namespace moxil
