#pragma once

#include <QByteArray>

namespace tarnova::test {

// `data` as one gzip member, as a server sends a body with
// "Content-Encoding: gzip".
QByteArray gzipped(const QByteArray& data);

// A gzip body of zeros that never ends: `start`, then `piece` over and over,
// each piece unpacking to `unpackedPerPiece` bytes, a thousand times or so
// its own size.
struct GzipBomb {
    QByteArray start;
    QByteArray piece;
    qint64 unpackedPerPiece = 0;
};
GzipBomb gzipBomb(qint64 unpackedPerPiece = 1024 * 1024);

} // namespace tarnova::test
