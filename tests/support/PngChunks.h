#pragma once

#include <QByteArray>

namespace tarnova::test {

// One PNG chunk: the data's length, the four-letter type, the data and the
// CRC of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data);

// The PNG with `count` compressed comments ("zTXt" chunks) right after its
// header, each unpacking to `unpackedBytes`.
QByteArray withCompressedComments(const QByteArray& png, int count, int unpackedBytes);

} // namespace tarnova::test
