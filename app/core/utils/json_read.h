#pragma once

// The value rules every entity reader uses. A JSON integer and a JSON real are distinct kinds (5 and 5.0),
// a missing key reads as null, and a value of a kind the rule does not take throws TypeError naming the key.

#include "core/utils/errors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace moxil::jsonread {

using Json = nlohmann::json;

// The member `key` of `object`, or null when it is missing. Throws TypeError when `object` is no object.
const Json &member(const Json &object, const char *key);

QString kindName(const Json &value);
[[noreturn]] void typeError(const char *key, const char *expected, const Json &value);

QString toQString(const Json &textValue); // a JSON text as QString (UTF-8)
Json fromQString(const QString &text);
Json fromOptional(const std::optional<QString> &text); // absent -> null
Json fromOptional(const std::optional<std::int64_t> &value);

std::int64_t integer(const Json &o, const char *key);
std::int64_t integer(const Json &o, const char *key, std::int64_t fallback);
std::optional<std::int64_t> optionalInteger(const Json &o, const char *key);

// Integer or real, truncated toward zero.
std::int64_t truncated(const Json &o, const char *key);
std::int64_t truncated(const Json &o, const char *key, std::int64_t fallback);
std::optional<std::int64_t> optionalTruncated(const Json &o, const char *key);

double real(const Json &o, const char *key);
double real(const Json &o, const char *key, double fallback);
std::optional<double> optionalReal(const Json &o, const char *key);

QString text(const Json &o, const char *key);
QString text(const Json &o, const char *key, const QString &fallback);
std::optional<QString> optionalText(const Json &o, const char *key);

bool flag(const Json &o, const char *key, bool fallback);

QStringList textList(const Json &o, const char *key);

// A list of objects, each read by E::fromJson; null gives an empty list.
template<typename E>
QList<E> list(const Json &o, const char *key)
{
    const Json &value = member(o, key);
    QList<E> result;
    if (value.is_null())
        return result;
    if (!value.is_array())
        typeError(key, "list", value);
    result.reserve(qsizetype(value.size()));
    for (const Json &element : value) {
        if (!element.is_object())
            typeError(key, "list of objects", element);
        result.append(E::fromJson(element));
    }
    return result;
}

// A nested object read by E::fromJson when present and not null.
template<typename E>
std::optional<E> optionalObject(const Json &o, const char *key)
{
    const Json &value = member(o, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_object())
        typeError(key, "object", value);
    return E::fromJson(value);
}

template<typename E>
Json writeList(const QList<E> &values)
{
    Json result = Json::array();
    for (const E &value : values)
        result.push_back(value.toJson());
    return result;
}

} // namespace moxil::jsonread
