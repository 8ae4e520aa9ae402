#include "Gzip.h"

#include <zlib.h>

namespace tarnova::test {
namespace {

// zlib's window bits with 16 added: a gzip wrapper rather than zlib's own.
constexpr int gzipWindowBits = 15 + 16;

class Deflater {
public:
    Deflater() { deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY); }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    QByteArray deflate(const QByteArray& input, int flush)
    {
        QByteArray output;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream_.avail_in = uInt(input.size());
        do {
            char chunk[64 * 1024];
            stream_.next_out = reinterpret_cast<Bytef*>(chunk);
            stream_.avail_out = sizeof chunk;
            ::deflate(&stream_, flush);
            output.append(chunk, qsizetype(sizeof chunk - stream_.avail_out));
        } while (stream_.avail_out == 0);
        return output;
    }

private:
    z_stream stream_{};
};

} // namespace

QByteArray gzipped(const QByteArray& data)
{
    return Deflater().deflate(data, Z_FINISH);
}

GzipBomb gzipBomb(qint64 unpackedPerPiece)
{
    const QByteArray zeros(unpackedPerPiece, '\0');
    Deflater deflater;
    // A full flush forgets what came before, so every later piece of the
    // same zeros comes out byte for byte alike.
    GzipBomb bomb;
    bomb.start = deflater.deflate(zeros, Z_FULL_FLUSH);
    bomb.piece = deflater.deflate(zeros, Z_FULL_FLUSH);
    bomb.unpackedPerPiece = unpackedPerPiece;
    return bomb;
}

} // namespace tarnova::test
