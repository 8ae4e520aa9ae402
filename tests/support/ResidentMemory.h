#pragma once

#include <QtGlobal>

#include <optional>

namespace tarnova::test {

// Resident memory of this process in megabytes, from the kernel's account;
// 0 where the system does not tell.
double residentMegabytes();
// The most this process has held resident so far, in megabytes; 0 where the
// system does not tell.
double peakResidentMegabytes();
// Starts the count of peakResidentMegabytes afresh from what the process
// holds now; where the system cannot, the peak stays as it was.
void resetPeakResidentMemory();

// The memory the process `pid` holds for itself alone (its private pages,
// clean and dirty) in kilobytes, from the kernel's account; none where the
// system does not tell.
std::optional<qint64> privateKilobytes(qint64 pid);

} // namespace tarnova::test
