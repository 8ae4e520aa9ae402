/*
 * Holds the latest publisher's entries alone and signals when they are replaced or cleared.
 */
#include "FocusedValues.h"

namespace tarnova {

void FocusedValues::publish(const QObject* publisher, Entries entries)
{
    publisher_ = publisher;
    entries_ = std::move(entries);
    Q_EMIT changed();
}

void FocusedValues::withdraw(const QObject* publisher)
{
    // Without the null test, withdrawing null while nothing is published would still emit changed.
    if (publisher_ != publisher || !publisher)
        return;
    publisher_ = nullptr;
    entries_ = {};
    Q_EMIT changed();
}

} // namespace tarnova
