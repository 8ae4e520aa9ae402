#pragma once

#include "homebrew/SystemBrewProcessRunner.h"

namespace tarnova::test {

// The live runner as it behaves on a machine that has no terminal to give.
class PipeOnlyRunner final : public SystemBrewProcessRunner {
protected:
    std::optional<PseudoTerminal> openBrewPseudoTerminal() override { return std::nullopt; }
};

} // namespace tarnova::test
