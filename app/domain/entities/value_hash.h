#pragma once

// Hashing of entity fields in declaration order, for the qHash overloads that match each entity's equality.
// Qt 6.4 has no qHash for std::optional or scoped enums, so fields go through hashField.

#include <QHashFunctions>

#include <cstddef>
#include <optional>
#include <type_traits>

namespace moxil::valuehash {

template<typename T>
size_t hashField(const T &value, size_t seed)
{
    if constexpr (std::is_enum_v<T>) {
        return ::qHash(static_cast<std::underlying_type_t<T>>(value), seed);
    } else {
        using ::qHash;
        return qHash(value, seed);
    }
}

template<typename T>
size_t hashField(const std::optional<T> &value, size_t seed)
{
    // An absent value must not hash like any present one of the same fields.
    return value ? hashField(*value, seed ^ 0x5bd1e995u) : ::qHash(0, seed);
}

// Folds every field into the seed, order significant.
template<typename... Fields>
size_t combine(size_t seed, const Fields &...fields)
{
    ((seed ^= hashField(fields, 0) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

} // namespace moxil::valuehash
