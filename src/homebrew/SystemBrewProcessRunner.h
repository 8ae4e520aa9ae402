#pragma once

#include "BrewProcessRunning.h"
#include "support/UniqueFileDescriptor.h"

#include <optional>

namespace tarnova {

// Runs `brew` on a pseudo-terminal of its own (24 rows by 180 columns), or
// over a pipe when no terminal can be had.
class SystemBrewProcessRunner : public BrewProcessRunning {
public:
    struct PseudoTerminal {
        UniqueFileDescriptor master;
        UniqueFileDescriptor slave;
    };

    static constexpr unsigned short terminalRows = 24;
    static constexpr unsigned short terminalColumns = 180;

    QCoro::Task<BrewProcessResult> run(QString executablePath, QStringList arguments, BrewEnvironment environment,
                                       StartHandler onStart, OutputHandler onOutput) override;

protected:
    // Nothing when the system has no terminal to give.
    virtual std::optional<PseudoTerminal> openBrewPseudoTerminal();
};

} // namespace tarnova
