#include "FreedMemory.h"

#include <QThreadPool>

#include <cstdlib>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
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

HeapReserve::HeapReserve(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Below glibc's least threshold for mapping a block on its own, so the
    // blocks come from the heap itself.
    constexpr std::size_t block = 32 * 1024;
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    blocks_.reserve(bytes / block + 1);
    for (std::size_t taken = 0; taken < bytes; taken += block) {
        auto* memory = static_cast<volatile char*>(std::malloc(block));
        if (!memory)
            break;
        for (std::size_t at = 0; at < block; at += page)
            memory[at] = 0;
        blocks_.push_back(const_cast<char*>(memory));
    }
    // As large as the others, so that it too comes from the top of the heap.
    fence_ = std::malloc(block);
#else
    (void)bytes;
#endif
}

HeapReserve::~HeapReserve()
{
    release();
    std::free(fence_);
}

void HeapReserve::release()
{
    for (void* memory : std::exchange(blocks_, {}))
        std::free(memory);
}

} // namespace tarnova
