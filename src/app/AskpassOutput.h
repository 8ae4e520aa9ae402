#pragma once

#include <QByteArrayView>

namespace tarnova {

// Where the askpass answer goes: the one line that `sudo` reads.
class AskpassOutput {
public:
    virtual ~AskpassOutput() = default;
    // Writes every byte; false when that failed.
    virtual bool write(QByteArrayView bytes) = 0;
};

// Writes straight to a file descriptor, with no buffer of its own that
// would keep a copy of the password.
class SystemAskpassOutput final : public AskpassOutput {
public:
    explicit SystemAskpassOutput(int descriptor) : descriptor_(descriptor) {}
    bool write(QByteArrayView bytes) override;

private:
    int descriptor_;
};

} // namespace tarnova
