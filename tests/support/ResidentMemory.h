#pragma once

namespace tarnova::test {

// Resident memory of this process in megabytes, from the kernel's account;
// 0 where the system does not tell.
double residentMegabytes();

} // namespace tarnova::test
