#include "FreedMemory.h"

#include <QThreadPool>

#include <cstdlib>
#include <system_error>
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
    blocks_.reserve(bytes / blockSize + 1);
    for (std::size_t taken = 0; taken < bytes; taken += blockSize) {
        void* memory = std::malloc(blockSize);
        if (!memory)
            break;
        blocks_.push_back(memory);
    }
    // As large as the others, so that it too comes from the top of the heap.
    fence_ = std::malloc(blockSize);
    // A page fault stops only the thread that takes it: the pages are written
    // on a thread of their own, and the calling thread goes on at once.
    try {
        writer_ = std::thread([this] { writePages(); });
    } catch (const std::system_error&) {
        writePages();
    }
#else
    (void)bytes;
#endif
}

HeapReserve::~HeapReserve()
{
    release();
    std::free(fence_);
}

void HeapReserve::writePages()
{
#if defined(__GLIBC__)
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    for (void* block : blocks_) {
        auto* memory = static_cast<volatile char*>(block);
        for (std::size_t at = 0; at < blockSize; at += page)
            memory[at] = 0;
    }
#endif
}

void HeapReserve::release()
{
    // Long done by the time a burst comes after a wait of its own; a burst
    // that comes sooner would take the same faults itself.
    if (writer_.joinable())
        writer_.join();
    for (void* memory : std::exchange(blocks_, {}))
        std::free(memory);
}

} // namespace tarnova
