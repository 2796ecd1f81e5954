/*
 * Reads socket payload values leniently: 64-bit integers from JSON numbers or decimal text, text
 * from any non-null value, object members with null standing in for absent ones, and shortened
 * previews. intOf handles each JSON number kind itself and sends strings and every other kind
 * through textOf into parseDecimal. memberOf returns a reference, to the member or to a file-level
 * null, so lookups never copy and may be chained.
 */
#include "data/sync/lenient_values.h"

#include <cmath>
#include <limits>

namespace moxil::lenient {

namespace {
// Lives for the whole program, so the reference memberOf returns for an absent key stays valid
// after the call.
const nlohmann::json nullValue;
constexpr qsizetype previewLength = 100;
} // namespace

std::optional<std::int64_t> parseDecimal(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text or a lone sign gives none.
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number: its range is one wider, which takes the minimum value.
    std::int64_t value = 0;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Checks value * 10 - digit >= min before computing it. For "-9223372036854775808" the
        // last step has value -922337203685477580 and digit 8; (min + 8) / 10 truncates to
        // -922337203685477580, which is not less, so value reaches min exactly.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The positive text "9223372036854775808" also accumulates to min, but its negation does not
    // fit.
    if (value == min)
        return std::nullopt;
    return -value;
}

std::optional<std::int64_t> intOf(const nlohmann::json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            // Above the signed maximum gives none rather than a wrapped negative value.
            if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return std::int64_t(u);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double t = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(t) || t >= 9223372036854775808.0 || t < -9223372036854775808.0)
            return std::nullopt;
        return std::int64_t(t);
    }
    const auto text = textOf(value);
    return text ? parseDecimal(*text) : std::nullopt;
}

std::optional<QString> textOf(const nlohmann::json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    // true gives "true", so intOf of a boolean, array or object ends in a parseDecimal that fails.
    return QString::fromStdString(value.dump());
}

const nlohmann::json &memberOf(const nlohmann::json &object, const char *key)
{
    if (!object.is_object())
        return nullValue;
    const auto it = object.find(key);
    return it == object.end() ? nullValue : *it;
}

const nlohmann::json &memberOr(const nlohmann::json &object, const char *key, const char *fallbackKey)
{
    const auto &first = memberOf(object, key);
    return first.is_null() ? memberOf(object, fallbackKey) : first;
}

QString preview(const QString &text)
{
    if (text.size() <= previewLength)
        return text;
    qsizetype cut = previewLength;
    // With a high surrogate at index 99 and a low one at index 100, the cut moves to 99.
    if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace moxil::lenient
