#pragma once

namespace tarnova::test {

// Resident memory of this process in megabytes, from the kernel's account;
// 0 where the system does not tell.
double residentMegabytes();
// The most this process has held resident so far, in megabytes; 0 where the
// system does not tell.
double peakResidentMegabytes();

} // namespace tarnova::test
