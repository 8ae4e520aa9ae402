#include "support/FreedMemory.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace tarnova;

class tst_FreedMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reserveMapsTheMemoryOfABurstBeforehand();
};

namespace {

#if defined(__GLIBC__)
long threadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The page faults taken while `bytes` are allocated in small blocks, each
// written, as a page of QML objects allocates; the blocks are freed after.
long faultsOfBurst(std::size_t bytes)
{
    constexpr std::size_t blockSize = 200;
    // Made, and its pages touched, before the count starts.
    std::vector<char*> blocks(bytes / blockSize, nullptr);
    const long before = threadPageFaults();
    for (char*& block : blocks) {
        block = static_cast<char*>(std::malloc(blockSize));
        std::memset(block, 1, blockSize);
    }
    const long faults = threadPageFaults() - before;
    for (char* block : blocks)
        std::free(block);
    return faults;
}
#endif

} // namespace

void tst_FreedMemory::reserveMapsTheMemoryOfABurstBeforehand()
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("Only glibc's own allocator holds freed blocks in the heap this way.");
#else
    constexpr std::size_t burst = std::size_t(4) << 20;
    // Every freed page given back first, so that the burst maps its memory anew.
    releaseFreedMemory();
    const long unreserved = faultsOfBurst(burst);
    releaseFreedMemory();
    if (unreserved < 256)
        QSKIP("This machine maps the heap in pages too large for the count to show anything.");

    long reserved = 0;
    long taking = 0;
    {
        const long beforeTaking = threadPageFaults();
        HeapReserve reserve(2 * burst);
        taking = threadPageFaults() - beforeTaking;
        // As another thread's trim may come while the memory is taken.
        releaseFreedMemory();
        reserve.release();
        reserved = faultsOfBurst(burst);
    }
    // The calling thread takes the memory; its pages are mapped on another.
    const long reservePages = long(2 * burst / std::size_t(sysconf(_SC_PAGESIZE)));
    QVERIFY2(taking < reservePages / 4,
             qPrintable(QStringLiteral("%1 page faults on the calling thread for %2 pages taken")
                            .arg(taking)
                            .arg(reservePages)));
    QVERIFY2(reserved < unreserved / 8,
             qPrintable(QStringLiteral("%1 page faults with the reserve, %2 without").arg(reserved).arg(unreserved)));
#endif
}

QTEST_GUILESS_MAIN(tst_FreedMemory)
#include "tst_FreedMemory.moc"
