#pragma once

#include <QHashFunctions>
#include <optional>

namespace tarnova::detail {

// An absent value hashes apart from any present one, an empty text included.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    using ::qHash;
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

} // namespace tarnova::detail
