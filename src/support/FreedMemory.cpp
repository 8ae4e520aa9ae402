#include "FreedMemory.h"

#include <QThreadPool>

#include <malloc.h>

namespace tarnova {

void releaseFreedMemorySoon()
{
    // Walking the arenas takes a few milliseconds the GUI thread need not wait for.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

void limitHeapArenas()
{
    mallopt(M_ARENA_MAX, 2);
}

} // namespace tarnova
