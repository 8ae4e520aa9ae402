#pragma once

#include "catalog/Cask.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarnova {

// One value per token of a catalogue, laid out by catalogue position as well,
// so that a projection over the catalogue's own casks indexes an array
// instead of hashing each token. Any other cask is found by its token.
template <typename T>
class CatalogColumn {
public:
    CatalogColumn() = default;
    // Every position gets its token's value from byToken, or `missing` when
    // the token has none (without `missing` such a position has no value).
    CatalogColumn(const QList<Cask>& catalogue, QHash<QString, T> byToken, std::optional<T> missing = std::nullopt)
        : catalogue_(catalogue), byToken_(std::move(byToken)), missing_(std::move(missing))
    {
        values_.reserve(size_t(catalogue_.size()));
        present_.reserve(size_t(catalogue_.size()));
        for (const Cask& cask : std::as_const(catalogue_)) {
            const T* value = find(cask.token);
            present_.push_back(value != nullptr);
            values_.push_back(value ? *value : T());
        }
    }

    // The values by token, as they were given.
    const QHash<QString, T>& byToken() const { return byToken_; }
    qsizetype size() const { return byToken_.size(); }
    bool isEmpty() const { return byToken_.isEmpty() && !missing_; }

    // The token's value, or `missing`; null when there is neither.
    const T* find(const QString& token) const
    {
        const auto found = byToken_.constFind(token);
        if (found != byToken_.cend())
            return &*found;
        return missing_ ? &*missing_ : nullptr;
    }
    // The cask's value: by position when the cask lies in this column's catalogue.
    const T* find(const Cask& cask) const
    {
        const Cask* first = catalogue_.constData();
        const std::less<const Cask*> before;
        if (!catalogue_.isEmpty() && !before(&cask, first) && before(&cask, first + catalogue_.size())) {
            const size_t position = size_t(&cask - first);
            return present_[position] ? &values_[position] : nullptr;
        }
        return find(cask.token);
    }
    T value(const QString& token, const T& fallback = T()) const
    {
        const T* found = find(token);
        return found ? *found : fallback;
    }

private:
    // Held so that a position's address keeps naming the same cask.
    QList<Cask> catalogue_;
    QHash<QString, T> byToken_;
    std::optional<T> missing_;
    std::vector<T> values_;
    std::vector<char> present_;
};

} // namespace tarnova
