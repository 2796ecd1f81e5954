#pragma once

// The lenient readers of event payloads: socket events carry ids as integers, reals or decimal texts,
// depending on which part of the backend sent them.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace moxil::lenient {

// Null gives none; an integer is taken unchanged; a real is truncated toward zero (none beyond the 64-bit
// range); any other value's text form is parsed as a decimal integer, none when that fails.
std::optional<std::int64_t> intOf(const nlohmann::json &value);

// A text unchanged, any other non-null value by its JSON text form ("5", "5.0", "true"); none for null.
std::optional<QString> textOf(const nlohmann::json &value);

// An optional sign followed by decimal digits only, within the 64-bit range.
std::optional<std::int64_t> parseDecimal(const QString &text);

// The member `key` of an object, null when it is missing (or `object` is no object).
const nlohmann::json &memberOf(const nlohmann::json &object, const char *key);

// `key` when it is present and not null, else `fallbackKey`.
const nlohmann::json &memberOr(const nlohmann::json &object, const char *key, const char *fallbackKey);

// The text when it is at most 100 UTF-16 code units long, else its first 100 followed by "…". A cut
// that would split a surrogate pair keeps 99, so the preview never holds half a character.
QString preview(const QString &text);

} // namespace moxil::lenient
