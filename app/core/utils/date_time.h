#pragma once

// A point in time with microsecond precision and a flag telling a UTC value from a local one.
// QDateTime keeps only milliseconds, which the backend's timestamps outrun.

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace moxil {

class DateTime {
public:
    constexpr DateTime() = default;

    static DateTime now();                                     // local
    static DateTime fromMicros(std::int64_t micros, bool utc); // since the Unix epoch
    static DateTime fromMillis(std::int64_t millis, bool utc); // throws RangeError beyond the supported range
    // The extended ISO-8601 form "YYYY-MM-DD[THH:MM[:SS[.f...]]][Z|+HH:MM|+HHMM|+HH]" ("T" or a blank).
    // With a zone designator the result is UTC; without, the text is local wall-clock time.
    static std::optional<DateTime> parseIso(const QString &text);
    // Only the strict form with seconds and a zone designator, straight from UTF-8 without a QString;
    // nullopt for anything else, which parseIso may still read.
    static std::optional<DateTime> parseZonedIso(std::string_view utf8);

    std::int64_t micros() const { return m_micros; }
    bool isUtc() const { return m_utc; }
    DateTime toLocal() const { return {m_micros, false}; }
    DateTime toUtc() const { return {m_micros, true}; }

    // Milliseconds since the epoch, rounded toward negative infinity.
    std::int64_t toMillis() const;
    // "YYYY-MM-DDTHH:MM:SS.mmm[uuu][Z]": local values in local wall-clock time without a designator.
    QString toIsoString() const;

    bool operator==(const DateTime &) const = default;
    auto operator<=>(const DateTime &other) const { return m_micros <=> other.m_micros; }

private:
    constexpr DateTime(std::int64_t micros, bool utc) : m_micros(micros), m_utc(utc) {}
    std::int64_t m_micros = 0;
    bool m_utc = false;
};

inline size_t qHash(const DateTime &d, size_t seed = 0) noexcept
{
    return seed ^ (std::hash<std::int64_t>()(d.micros()) * 31 + d.isUtc());
}

} // namespace moxil
