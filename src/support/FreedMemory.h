#pragma once

namespace tarnova {

// Asks the allocator, on a pool thread, to give the system back the pages
// of every heap arena that hold nothing any more. glibc keeps what a thread
// freed in that thread's arena for its next allocations and returns it by
// itself only from the top of the main one, so after a burst of short-lived
// buffers (a catalogue's decode and the lists built from it) the process
// would go on holding tens of megabytes it no longer uses. Returns at once.
void releaseFreedMemorySoon();

} // namespace tarnova
