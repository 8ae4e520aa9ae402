#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace tarnova {

// Asks the allocator, on a pool thread, to give the system back the pages
// of every heap arena that hold nothing any more. glibc keeps what a thread
// freed in that thread's arena for its next allocations and returns it by
// itself only from the top of the main one, so after a burst of short-lived
// buffers (a catalogue's decode and the lists built from it) the process
// would go on holding tens of megabytes it no longer uses. Returns at once.
void releaseFreedMemorySoon();

// The same, done at once on the calling thread.
void releaseFreedMemory();

// Lets the threads share two heap arenas (the main thread's and one more)
// in place of glibc's one per thread up to eight per core. Each pool thread
// that decodes an icon or reads a transfer would otherwise keep an arena of
// its own, whose freed blocks serve no other thread. To be called first
// thing in main, before any thread starts.
void limitHeapArenas();

// Memory taken from the calling thread's heap ahead of a burst of small
// allocations on it (a page of thousands of QML objects), so that the burst
// takes its memory from pages already mapped instead of stopping at a page
// fault for every new page it touches, which on a virtual machine costs as
// much as the rest of its work. The reserve takes `bytes` from the calling
// thread's heap and writes every page of them on a thread of its own, so
// that neither thread's work waits for those faults; `release`, just before
// the burst, frees them, and the heap holds them until the reserve ends
// (glibc gives a freed block at the top of the heap straight back, so the
// reserve keeps one block above the others until then). While taken, the
// memory is safe from `releaseFreedMemory`. Elsewhere than glibc it does nothing.
class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    void release();

private:
    static constexpr std::size_t blockSize = 32 * 1024;

    void writePages();

    std::vector<void*> blocks_;
    void* fence_ = nullptr;
    std::thread writer_;
};

} // namespace tarnova
