#pragma once

// The shared date and number converters of the entity readers. None of them catches anything: a value they
// refuse leaves the reader at once.

#include "core/utils/date_time.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace moxil {

struct DataConverters {
    DataConverters() = delete;

    // Text is parsed as a decimal integer (FormatError otherwise); an integer stays; true/false give 1/0;
    // a real is truncated toward zero; anything else, null included, gives 0.
    static std::int64_t castToInt(const nlohmann::json &value);
    // Null throws ConversionError "CastToString failure"; any other value gives its text form.
    static QString castToString(const nlohmann::json &value);
    // "0001-..." gives now; other text is parsed as ISO-8601 and made local; an integer is epoch milliseconds
    // as a local value; anything else throws ConversionError "CastToDateTime failure <value>".
    static DateTime castToDateTime(const nlohmann::json &value);
};

// An integer is epoch milliseconds (local); text not beginning "0001-" is parsed as ISO-8601 and kept as
// parsed; anything else (null, a real, "0001-...") is now.
DateTime parseDateTime(const nlohmann::json &value);

// ISO-8601 text kept as parsed (UTC with a zone designator, local without); FormatError otherwise.
DateTime parseIsoOrThrow(const QString &text);

// Epoch milliseconds, rounded toward negative infinity: the written form of every entity date.
inline std::int64_t dateToJson(const DateTime &d)
{
    return d.toMillis();
}

} // namespace moxil
