#include "FreedMemory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnova {

// glibc keeps what a thread freed in that thread's arena; other allocators
// (macOS's among them) give it back by themselves, so both are glibc's alone.

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedMemorySoon()
{
    // Walking the arenas takes a few milliseconds the GUI thread need not wait for.
    QThreadPool::globalInstance()->start([] { releaseFreedMemory(); });
}

void limitHeapArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace tarnova
