#include "PngChunks.h"

#include <QtEndian>

#include <zlib.h>

namespace tarnova::test {
namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The signature and the header chunk, which every PNG starts with.
constexpr qsizetype signatureAndHeader = 8 + 12 + 13;

} // namespace

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
}

QByteArray withCompressedComments(const QByteArray& png, int count, int unpackedBytes)
{
    // A keyword, its end, compression method 0, and a zlib stream: qCompress
    // puts a four-byte length of its own before one.
    const QByteArray comment = QByteArrayLiteral("Comment") + QByteArray(2, '\0')
        + qCompress(QByteArray(unpackedBytes, 'a'), 9).mid(4);
    QByteArray chunks;
    for (int i = 0; i < count; ++i)
        chunks += pngChunk("zTXt", comment);
    return png.left(signatureAndHeader) + chunks + png.mid(signatureAndHeader);
}

} // namespace tarnova::test
