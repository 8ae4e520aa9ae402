#pragma once

#include <QList>
#include <utility>

namespace tarnova {

// A tiny least-recently-used cache of computed projections. Keys carry the
// revision counters of the data they were computed from, so a stale entry is
// simply never hit again; a cache whose values are large drops those with
// removeIf rather than hold them until they age out.
template <typename Key, typename Value>
class BoundedMemoizedValues {
public:
    explicit BoundedMemoizedValues(qsizetype capacity) : capacity_(capacity) { entries_.reserve(capacity); }

    // The cached value for the key, or compute() stored as the most recently
    // used. A copy: the next miss may move or drop the stored one, so a
    // reference into the storage would come to read another key's value.
    template <typename Compute>
    Value value(const Key& key, Compute&& compute)
    {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) {
                if (i != entries_.size() - 1)
                    entries_.move(i, entries_.size() - 1);
                return entries_.last().second;
            }
        }
        Value computed = std::forward<Compute>(compute)();
        if (entries_.size() >= capacity_)
            entries_.removeFirst();
        entries_.append({key, std::move(computed)});
        return entries_.last().second;
    }

    // Drops the entries whose key `stale` accepts.
    template <typename Predicate>
    void removeIf(Predicate&& stale)
    {
        entries_.removeIf([&](const std::pair<Key, Value>& entry) { return stale(entry.first); });
    }

    qsizetype capacity() const { return capacity_; }
    const QList<std::pair<Key, Value>>& entries() const { return entries_; }

private:
    qsizetype capacity_;
    QList<std::pair<Key, Value>> entries_;
};

} // namespace tarnova
