/*
 * Hands the password line to the descriptor unbuffered.
 */
#include "AskpassOutput.h"

#include "support/FileDescriptorWriting.h"

namespace tarnova {

bool SystemAskpassOutput::write(QByteArrayView bytes)
{
    // A negative descriptor counts as a failed write.
    return descriptor_ >= 0 && writeAllBytes(descriptor_, bytes);
}

} // namespace tarnova
