#pragma once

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

} // namespace tarnova
