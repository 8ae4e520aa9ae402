#pragma once

#include <QByteArray>
#include <QSize>

namespace tarnova::test {

// One PNG chunk: the data's length, the four-letter type, the data and the
// CRC of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data);

// The PNG with `count` compressed comments ("zTXt" chunks) right after its
// header, each unpacking to `unpackedBytes`.
QByteArray withCompressedComments(const QByteArray& png, int count, int unpackedBytes);

// A PNG of one colour (0xAARRGGBB, as QRgb holds it), 8 or 16 bits a
// channel with alpha, and with `interlaced` its rows in the seven passes of
// Adam7. Each distinct row is compressed once and repeated, so that millions
// of pixels take a few hundred kilobytes and no time to build. With
// `mebibytesPastImage`, that many mebibytes of zeros go on in the image
// data past the image the header declares, in about a kilobyte each.
QByteArray solidPng(QSize size, quint32 argb, int depth = 8, bool interlaced = false, int mebibytesPastImage = 0);

// The PNG with `count` zero bytes after the end of the compressed stream in
// its last "IDAT" chunk: padding that unpacks to nothing, as some writers leave.
QByteArray withPaddedImageData(const QByteArray& png, int count);

// The PNG with the last `count` bytes of its last "IDAT" chunk left out: a
// compressed stream cut inside its final checksum for up to four, as a
// writer cut off leaves it.
QByteArray withImageDataCut(const QByteArray& png, int count);

// The PNG with the compressed stream's final checksum wrong.
QByteArray withWrongChecksum(const QByteArray& png);

} // namespace tarnova::test
