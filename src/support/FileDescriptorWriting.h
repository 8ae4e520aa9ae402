#pragma once

#include <QByteArrayView>

namespace tarnova {

// Writes every byte to a POSIX file descriptor, going on after interrupted
// and partial writes. False when a write failed; errno then says why.
bool writeAllBytes(int fd, QByteArrayView bytes);

} // namespace tarnova
