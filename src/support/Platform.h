#pragma once

namespace tarnova {

// Whether this machine's processor is 64-bit Arm. Computed once per process;
// a machine that cannot tell counts as not Arm.
bool isArm64Machine();

} // namespace tarnova
