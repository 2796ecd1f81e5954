#pragma once

// The value rules every entity reader uses. A JSON integer and a JSON real are distinct kinds (5 and 5.0),
// a missing key reads as null, and a value of a kind the rule does not take throws TypeError naming the key.

#include "core/utils/errors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace moxil::jsonread {

using Json = nlohmann::json;

// The member `key` of `object`, or null when it is missing. Throws TypeError when `object` is no object.
const Json &member(const Json &object, const char *key);

QString kindName(const Json &value);
[[noreturn]] void typeError(const char *key, const char *expected, const Json &value);

QString toQString(const Json &textValue); // a JSON text as QString (UTF-8)
// A JSON integer as 64-bit signed; one beyond its range (an unsigned above 2^63-1) throws RangeError
// instead of wrapping around to a negative value.
std::int64_t int64Of(const Json &integerValue, const char *key);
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

// A member already looked up (null when missing) with its key for error messages. The same rules take a
// Field, so a hot reader can fetch all its members in one pass (see members()) instead of key by key.
struct Field {
    const Json &value;
    const char *key;
};

std::int64_t integer(Field f);
std::int64_t integer(Field f, std::int64_t fallback);
std::optional<std::int64_t> optionalInteger(Field f);
std::int64_t truncated(Field f);
std::int64_t truncated(Field f, std::int64_t fallback);
std::optional<std::int64_t> optionalTruncated(Field f);
double real(Field f);
double real(Field f, double fallback);
std::optional<double> optionalReal(Field f);
QString text(Field f);
QString text(Field f, const QString &fallback);
std::optional<QString> optionalText(Field f);
bool flag(Field f, bool fallback);
QStringList textList(Field f);

const Json &nullJson();

// Byte order as std::map<std::string> keeps its keys, inline: keys are short and mostly differ early.
constexpr int compareKeys(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// For static_assert on the key tables handed to members().
template<std::size_t N>
constexpr bool keysAscending(const std::array<std::string_view, N> &keys)
{
    for (std::size_t i = 1; i < N; ++i) {
        if (compareKeys(keys[i - 1], keys[i]) >= 0)
            return false;
    }
    return true;
}

// Looks every key up in one ordered walk over the object; a missing key gives null. `keys` (string
// literals) must be in ascending byte order, the order of the object's own keys. Throws TypeError when
// `object` is no object.
template<std::size_t N>
std::array<Field, N> members(const Json &object, const std::array<std::string_view, N> &keys)
{
    if (!object.is_object())
        typeError(keys[0].data(), "object holding the key", object);
    std::array<const Json *, N> found;
    found.fill(&nullJson());
    const auto &entries = object.get_ref<const Json::object_t &>();
    auto it = entries.begin();
    std::size_t k = 0;
    while (it != entries.end() && k < N) {
        const int order = compareKeys(it->first, keys[k]);
        if (order < 0) {
            ++it;
            continue;
        }
        if (order == 0)
            found[k] = &(it++)->second;
        ++k;
    }
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Field, N>{Field{*found[I], keys[I].data()}...};
    }(std::make_index_sequence<N>());
}

// A list of objects, each read by E::fromJson; null gives an empty list.
template<typename E>
QList<E> list(Field f)
{
    QList<E> result;
    if (f.value.is_null())
        return result;
    if (!f.value.is_array())
        typeError(f.key, "list", f.value);
    if (f.value.empty())
        return result; // most messages carry no reactions: no allocation for them
    result.reserve(qsizetype(f.value.size()));
    for (const Json &element : f.value) {
        if (!element.is_object())
            typeError(f.key, "list of objects", element);
        result.append(E::fromJson(element));
    }
    return result;
}

template<typename E>
QList<E> list(const Json &o, const char *key)
{
    return list<E>(Field{member(o, key), key});
}

// A nested object read by E::fromJson when present and not null.
template<typename E>
std::optional<E> optionalObject(Field f)
{
    if (f.value.is_null())
        return std::nullopt;
    if (!f.value.is_object())
        typeError(f.key, "object", f.value);
    return E::fromJson(f.value);
}

template<typename E>
std::optional<E> optionalObject(const Json &o, const char *key)
{
    return optionalObject<E>(Field{member(o, key), key});
}

template<typename E>
nlohmann::ordered_json writeList(const QList<E> &values)
{
    nlohmann::ordered_json result = nlohmann::ordered_json::array();
    for (const E &value : values)
        result.push_back(value.toJson());
    return result;
}

} // namespace moxil::jsonread
