/*
 * Implements the JSON value readers. Each keyed reader finds its member with member(), which maps
 * a missing key to a shared null, and passes it as a Field to the matching Field reader. Each
 * Field reader checks the JSON kind and throws a TypeError built by typeError and kindName when
 * the kind does not fit. The fallback and optional forms turn null into the fallback or nullopt
 * first, so a present value of the wrong kind still throws. Integers pass through int64Of, which
 * refuses unsigned values above the signed range.
 */
#include "core/utils/json_read.h"

#include <cmath>
#include <limits>

namespace moxil::jsonread {

namespace {
// A single null kept here lets member() and nullJson() return a reference for a missing key.
const Json nullValue;

std::int64_t truncate(const char *key, const Json &value)
{
    // JSON integers take int64Of's range check, so only reals reach the conversion below.
    if (value.is_number_integer())
        return int64Of(value, key);
    const double d = value.get<double>();
    // 9.2233720368547758e18 is 2^63. Values at or above it, values below -2^63, NaN and infinities
    // cannot be cast to int64 and throw RangeError; -2^63 itself passes.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        throw RangeError(QStringLiteral("Number out of range at \"%1\"").arg(QLatin1String(key)));
    // std::trunc drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return std::int64_t(std::trunc(d));
}
} // namespace

std::int64_t int64Of(const Json &integerValue, const char *key)
{
    // nlohmann keeps integers above the signed maximum as unsigned, and reading them as int64
    // would wrap them to a negative number.
    if (integerValue.is_number_unsigned()
        && integerValue.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        throw RangeError(QStringLiteral("Number out of range at \"%1\"").arg(QLatin1String(key)));
    return integerValue.get<std::int64_t>();
}

QString kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::boolean: return QStringLiteral("boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("integer");
    case Json::value_t::number_float: return QStringLiteral("real");
    case Json::value_t::string: return QStringLiteral("text");
    case Json::value_t::array: return QStringLiteral("list");
    case Json::value_t::object: return QStringLiteral("object");
    // Covers the kinds not named above, such as binary and discarded values.
    default: return QStringLiteral("value");
    }
}

void typeError(const char *key, const char *expected, const Json &value)
{
    throw TypeError(QStringLiteral("Expected %1 at \"%2\", got %3")
                        .arg(QLatin1String(expected), QLatin1String(key), kindName(value)));
}

const Json &member(const Json &object, const char *key)
{
    if (!object.is_object())
        typeError(key, "object holding the key", object);
    const auto it = object.find(key);
    // From here on, a missing key and an explicit null read the same.
    return it == object.end() ? nullValue : *it;
}

QString toQString(const Json &textValue)
{
    // get_ref needs the value to be a string already, and the callers here check is_string first.
    const auto &s = textValue.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json fromQString(const QString &text)
{
    return text.toStdString();
}

Json fromOptional(const std::optional<QString> &text)
{
    return text ? fromQString(*text) : Json();
}

Json fromOptional(const std::optional<std::int64_t> &value)
{
    return value ? Json(*value) : Json();
}

const Json &nullJson()
{
    return nullValue;
}

std::int64_t integer(Field f)
{
    // A real such as 5.0 is refused even though it holds a whole number; truncated() is the reader
    // that accepts both.
    if (!f.value.is_number_integer())
        typeError(f.key, "integer", f.value);
    return int64Of(f.value, f.key);
}

std::int64_t integer(Field f, std::int64_t fallback)
{
    // Only null or a missing key gives the fallback; a value of another kind still throws through
    // integer().
    return optionalInteger(f).value_or(fallback);
}

std::optional<std::int64_t> optionalInteger(Field f)
{
    if (f.value.is_null())
        return std::nullopt;
    return integer(f);
}

std::int64_t truncated(Field f)
{
    if (!f.value.is_number())
        typeError(f.key, "number", f.value);
    return truncate(f.key, f.value);
}

std::int64_t truncated(Field f, std::int64_t fallback)
{
    return optionalTruncated(f).value_or(fallback);
}

std::optional<std::int64_t> optionalTruncated(Field f)
{
    if (f.value.is_null())
        return std::nullopt;
    return truncated(f);
}

double real(Field f)
{
    if (!f.value.is_number())
        typeError(f.key, "number", f.value);
    // Integers are widened to double here, so values beyond 2^53 can lose precision.
    return f.value.get<double>();
}

double real(Field f, double fallback)
{
    return optionalReal(f).value_or(fallback);
}

std::optional<double> optionalReal(Field f)
{
    if (f.value.is_null())
        return std::nullopt;
    return real(f);
}

QString text(Field f)
{
    if (!f.value.is_string())
        typeError(f.key, "text", f.value);
    return toQString(f.value);
}

QString text(Field f, const QString &fallback)
{
    if (f.value.is_null())
        return fallback;
    return text(f);
}

std::optional<QString> optionalText(Field f)
{
    if (f.value.is_null())
        return std::nullopt;
    return text(f);
}

bool flag(Field f, bool fallback)
{
    if (f.value.is_null())
        return fallback;
    if (!f.value.is_boolean())
        typeError(f.key, "boolean", f.value);
    return f.value.get<bool>();
}

QStringList textList(Field f)
{
    QStringList result;
    // A null or missing list reads as empty rather than as an error.
    if (f.value.is_null())
        return result;
    if (!f.value.is_array())
        typeError(f.key, "list", f.value);
    result.reserve(qsizetype(f.value.size()));
    for (const Json &element : f.value) {
        // The error names the list's key and the kind of the offending element, but not its index.
        if (!element.is_string())
            typeError(f.key, "list of texts", element);
        result.append(toQString(element));
    }
    return result;
}

std::int64_t integer(const Json &o, const char *key)
{
    // Each keyed overload only looks the member up and passes it to its Field form, so both paths
    // follow the same rules.
    return integer(Field{member(o, key), key});
}

std::int64_t integer(const Json &o, const char *key, std::int64_t fallback)
{
    return integer(Field{member(o, key), key}, fallback);
}

std::optional<std::int64_t> optionalInteger(const Json &o, const char *key)
{
    return optionalInteger(Field{member(o, key), key});
}

std::int64_t truncated(const Json &o, const char *key)
{
    return truncated(Field{member(o, key), key});
}

std::int64_t truncated(const Json &o, const char *key, std::int64_t fallback)
{
    return truncated(Field{member(o, key), key}, fallback);
}

std::optional<std::int64_t> optionalTruncated(const Json &o, const char *key)
{
    return optionalTruncated(Field{member(o, key), key});
}

double real(const Json &o, const char *key)
{
    return real(Field{member(o, key), key});
}

double real(const Json &o, const char *key, double fallback)
{
    return real(Field{member(o, key), key}, fallback);
}

std::optional<double> optionalReal(const Json &o, const char *key)
{
    return optionalReal(Field{member(o, key), key});
}

QString text(const Json &o, const char *key)
{
    return text(Field{member(o, key), key});
}

QString text(const Json &o, const char *key, const QString &fallback)
{
    return text(Field{member(o, key), key}, fallback);
}

std::optional<QString> optionalText(const Json &o, const char *key)
{
    return optionalText(Field{member(o, key), key});
}

bool flag(const Json &o, const char *key, bool fallback)
{
    return flag(Field{member(o, key), key}, fallback);
}

QStringList textList(const Json &o, const char *key)
{
    return textList(Field{member(o, key), key});
}

} // namespace moxil::jsonread
