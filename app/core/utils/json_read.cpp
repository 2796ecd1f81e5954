#include "core/utils/json_read.h"

#include <cmath>

namespace moxil::jsonread {

namespace {
const Json nullValue;

std::int64_t truncate(const char *key, const Json &value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    const double d = value.get<double>();
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        throw RangeError(QStringLiteral("Number out of range at \"%1\"").arg(QLatin1String(key)));
    return std::int64_t(std::trunc(d));
}
} // namespace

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
    return it == object.end() ? nullValue : *it;
}

QString toQString(const Json &textValue)
{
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

std::int64_t integer(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (!v.is_number_integer())
        typeError(key, "integer", v);
    return v.get<std::int64_t>();
}

std::int64_t integer(const Json &o, const char *key, std::int64_t fallback)
{
    return optionalInteger(o, key).value_or(fallback);
}

std::optional<std::int64_t> optionalInteger(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number_integer())
        typeError(key, "integer", v);
    return v.get<std::int64_t>();
}

std::int64_t truncated(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (!v.is_number())
        typeError(key, "number", v);
    return truncate(key, v);
}

std::int64_t truncated(const Json &o, const char *key, std::int64_t fallback)
{
    return optionalTruncated(o, key).value_or(fallback);
}

std::optional<std::int64_t> optionalTruncated(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number())
        typeError(key, "number", v);
    return truncate(key, v);
}

double real(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (!v.is_number())
        typeError(key, "number", v);
    return v.get<double>();
}

double real(const Json &o, const char *key, double fallback)
{
    return optionalReal(o, key).value_or(fallback);
}

std::optional<double> optionalReal(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number())
        typeError(key, "number", v);
    return v.get<double>();
}

QString text(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (!v.is_string())
        typeError(key, "text", v);
    return toQString(v);
}

QString text(const Json &o, const char *key, const QString &fallback)
{
    return optionalText(o, key).value_or(fallback);
}

std::optional<QString> optionalText(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        typeError(key, "text", v);
    return toQString(v);
}

bool flag(const Json &o, const char *key, bool fallback)
{
    const Json &v = member(o, key);
    if (v.is_null())
        return fallback;
    if (!v.is_boolean())
        typeError(key, "boolean", v);
    return v.get<bool>();
}

QStringList textList(const Json &o, const char *key)
{
    const Json &v = member(o, key);
    QStringList result;
    if (v.is_null())
        return result;
    if (!v.is_array())
        typeError(key, "list", v);
    for (const Json &element : v) {
        if (!element.is_string())
            typeError(key, "list of texts", element);
        result.append(toQString(element));
    }
    return result;
}

} // namespace moxil::jsonread
