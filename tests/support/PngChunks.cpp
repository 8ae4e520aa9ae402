#include "PngChunks.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <functional>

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

// Bytes that a raw deflate stream may repeat: they end on a byte and refer
// to nothing before them.
QByteArray flushedDeflate(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FULL_FLUSH);
    packed.truncate(packed.size() - stream.avail_out);
    deflateEnd(&stream);
    return packed;
}

// A zlib stream of each run's bytes repeated its count of times, in order.
QByteArray repeatedZlib(const QList<QPair<QByteArray, qint64>>& runs)
{
    QByteArray stream = QByteArray::fromHex("78da");
    uLong checksum = adler32(0, nullptr, 0);
    for (const auto& [bytes, count] : runs) {
        const QByteArray packed = flushedDeflate(bytes);
        const uLong once = adler32(1, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
        for (qint64 i = 0; i < count; ++i) {
            stream += packed;
            checksum = adler32_combine(checksum, once, z_off_t(bytes.size()));
        }
    }
    // An empty last block, then the checksum.
    return stream + QByteArray::fromHex("0300") + bigEndian(quint32(checksum));
}

// The PNG with the data of its last "IDAT" chunk replaced by what `change`
// makes of it, its CRC made anew.
QByteArray withLastImageData(const QByteArray& png, const std::function<QByteArray(const QByteArray&)>& change)
{
    // Chunk by chunk after the signature: length, type, data, CRC.
    qsizetype lastData = -1;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            lastData = at;
        at += 12 + length;
    }
    if (lastData < 0)
        return png;
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + lastData);
    return png.left(lastData) + pngChunk("IDAT", change(png.mid(lastData + 8, length)))
        + png.mid(lastData + 12 + length);
}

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

QByteArray solidPng(QSize size, quint32 argb, int depth, bool interlaced, int mebibytesPastImage)
{
    QByteArray pixel;
    for (const int shift : {16, 8, 0, 24}) {
        const char channel = char((argb >> shift) & 0xff);
        if (depth == 16)
            pixel += channel;
        pixel += channel;
    }
    // Where each Adam7 pass starts and how far apart its pixels lie, across and down.
    struct Pass {
        int x, dx, y, dy;
    };
    const QList<Pass> passes = interlaced
        ? QList<Pass>{{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}
        : QList<Pass>{{0, 1, 0, 1}};
    QList<QPair<QByteArray, qint64>> runs;
    for (const Pass& pass : passes) {
        const int columns = (size.width() - pass.x + pass.dx - 1) / pass.dx;
        const int rows = (size.height() - pass.y + pass.dy - 1) / pass.dy;
        // A filter byte of none before each row.
        if (columns > 0 && rows > 0)
            runs.append({QByteArray(1, '\0') + pixel.repeated(columns), rows});
    }
    if (mebibytesPastImage > 0)
        runs.append({QByteArray(1024 * 1024, '\0'), mebibytesPastImage});

    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    // Colour with alpha, deflate, no filter set, the interlace method.
    header += char(depth);
    header += QByteArray::fromHex("060000");
    header += char(interlaced ? 1 : 0);
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) + pngChunk("IDAT", repeatedZlib(runs))
        + pngChunk("IEND", {});
}

QByteArray withPaddedImageData(const QByteArray& png, int count)
{
    return withLastImageData(png, [count](const QByteArray& data) { return data + QByteArray(count, '\0'); });
}

QByteArray withImageDataCut(const QByteArray& png, int count)
{
    return withLastImageData(png, [count](const QByteArray& data) {
        return data.chopped(std::min<qsizetype>(count, data.size()));
    });
}

QByteArray withWrongChecksum(const QByteArray& png)
{
    return withLastImageData(png, [](QByteArray data) {
        if (!data.isEmpty())
            data.back() = char(~data.back());
        return data;
    });
}

} // namespace tarnova::test
