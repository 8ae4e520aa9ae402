#include "PngDecoding.h"

#include <QtEndian>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnova {

namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = sizeof pngSignature - 1;

// One decode, which libpng's callbacks reach through a pointer. Everything
// is allocated before libpng runs: an error leaves the callbacks by a long
// jump, past which nothing may need destroying.
struct Decode {
    Decode(QSize declared, QSize size)
        : declared(declared), size(size), whole(size == declared),
          image(size, whole ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied)
    {
        if (!whole)
            sums.assign(size_t(size.width()) * size_t(size.height()) * 4, 0);
    }

    // The first source column or row of output column or row `index`; a
    // source pixel lands in the output pixel whose span holds it.
    static int firstOf(qint64 index, int source, int output) { return int((index * source + output - 1) / output); }
    int firstColumn(qint64 column) const { return firstOf(column, declared.width(), size.width()); }
    int firstRow(qint64 row) const { return firstOf(row, declared.height(), size.height()); }

    void addRow(const uchar* row, int y, int firstX, int step, int count);
    void finishAveraging();

    const QSize declared;
    const QSize size;
    // The image is decoded as it is, else averaged down.
    const bool whole;
    QImage image;
    // Per output pixel, the sums of its source pixels' channels, premultiplied.
    std::vector<quint64> sums;
    bool interlaced = false;
    qint64 rowsExpected = 0;
    qint64 rowsRead = 0;
    bool inflatedPastImage = false;

    // Once every row is there the image is whole, however the data goes on
    // or stops: only image data inflating past the last row refuses it.
    bool isWhole() const { return rowsExpected > 0 && rowsRead == rowsExpected && !inflatedPastImage; }
};

// `row` holds `count` pixels as ARGB32 in memory, for columns firstX,
// firstX + step, ... of row y.
void Decode::addRow(const uchar* row, int y, int firstX, int step, int count)
{
    if (whole) {
        uchar* line = image.bits() + qsizetype(y) * image.bytesPerLine();
        if (step == 1) {
            std::memcpy(line + qsizetype(firstX) * 4, row, size_t(count) * 4);
            return;
        }
        for (int i = 0; i < count; ++i)
            std::memcpy(line + (qsizetype(firstX) + qsizetype(i) * step) * 4, row + qsizetype(i) * 4, 4);
        return;
    }
    const int outputRow = int(qint64(y) * size.height() / declared.height());
    quint64* line = sums.data() + qsizetype(outputRow) * size.width() * 4;
    int column = int(qint64(firstX) * size.width() / declared.width());
    int nextColumnStart = firstColumn(column + 1);
    for (int i = 0, x = firstX; i < count; ++i, x += step) {
        while (x >= nextColumnStart)
            nextColumnStart = firstColumn(++column + 1);
        QRgb pixel;
        std::memcpy(&pixel, row + qsizetype(i) * 4, 4);
        const quint64 alpha = qAlpha(pixel);
        quint64* sum = line + qsizetype(column) * 4;
        sum[0] += qRed(pixel) * alpha;
        sum[1] += qGreen(pixel) * alpha;
        sum[2] += qBlue(pixel) * alpha;
        sum[3] += alpha;
    }
}

void Decode::finishAveraging()
{
    if (whole)
        return;
    for (int y = 0; y < size.height(); ++y) {
        const quint64 rows = quint64(firstRow(y + 1) - firstRow(y));
        const quint64* sum = sums.data() + qsizetype(y) * size.width() * 4;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x, sum += 4) {
            const quint64 pixels = rows * quint64(firstColumn(x + 1) - firstColumn(x));
            const quint64 colour = pixels * 255;
            const auto channel = [&](quint64 total) { return int((total + colour / 2) / colour); };
            line[x] = qRgba(channel(sum[0]), channel(sum[1]), channel(sum[2]), int((sum[3] + pixels / 2) / pixels));
        }
    }
}

Decode& decodeOf(png_structp png)
{
    return *static_cast<Decode*>(png_get_progressive_ptr(png));
}

void failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng only warns where the image data inflates past the last row, and
// stops unpacking it there: that refuses the image. Whatever else follows
// the last row (bytes after the end of the compressed stream, which some
// writers pad with; a stream cut short of its end or inside its final
// checksum, or with a wrong one) leaves a whole image.
void warned(png_structp png, png_const_charp message)
{
    Decode& decode = *static_cast<Decode*>(png_get_error_ptr(png));
    if (decode.rowsExpected > 0 && decode.rowsRead == decode.rowsExpected && message
        && std::strstr(message, "Extra compressed data"))
        decode.inflatedPastImage = true;
}

void headerRead(png_structp png, png_infop info)
{
    Decode& decode = decodeOf(png);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (qint64(width) != decode.declared.width() || qint64(height) != decode.declared.height())
        png_error(png, "another header");
    // Every kind of pixel arrives as ARGB32 in memory: a colour table,
    // grey, transparency and 16 bits a channel alike.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    constexpr bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (littleEndian)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    // Without interlace handling each pass comes as rows of its own pixels,
    // so no pass waits for a whole image to be combined into.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row");
    decode.interlaced = interlace != PNG_INTERLACE_NONE;
    if (!decode.interlaced) {
        decode.rowsExpected = height;
        return;
    }
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        if (PNG_PASS_COLS(width, pass) > 0)
            decode.rowsExpected += PNG_PASS_ROWS(height, pass);
    }
}

void rowRead(png_structp png, png_bytep row, png_uint_32 number, int pass)
{
    Decode& decode = decodeOf(png);
    if (!row)
        return;
    ++decode.rowsRead;
    const int width = decode.declared.width();
    if (!decode.interlaced) {
        decode.addRow(row, int(number), 0, 1, width);
        return;
    }
    decode.addRow(row, int(PNG_ROW_FROM_PASS_ROW(number, pass)), int(PNG_COL_FROM_PASS_COL(0, pass)),
                  1 << PNG_PASS_COL_SHIFT(pass), int(PNG_PASS_COLS(png_uint_32(width), pass)));
}

// Frees libpng's state whichever way the decode ends.
struct ReadStruct {
    ReadStruct(Decode* decode)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, decode, failed, warned)),
          info(png ? png_create_info_struct(png) : nullptr)
    {
    }
    ~ReadStruct() { png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;

    png_structp png;
    png_infop info;
};

} // namespace

std::optional<QSize> pngDeclaredSize(QByteArrayView data)
{
    // The signature, then the header chunk: its length, "IHDR", width and height.
    if (data.size() < signatureSize + 16 || !data.startsWith(QByteArrayView(pngSignature, signatureSize))
        || qFromBigEndian<quint32>(data.data() + signatureSize) != 13
        || std::memcmp(data.data() + signatureSize + 4, "IHDR", 4) != 0)
        return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(data.data() + signatureSize + 8);
    const quint32 height = qFromBigEndian<quint32>(data.data() + signatureSize + 12);
    if (width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX)
        return std::nullopt;
    return QSize(int(width), int(height));
}

std::optional<QImage> decodePng(QByteArrayView data, QSize size)
{
    const std::optional<QSize> declared = pngDeclaredSize(data);
    if (!declared || size.isEmpty() || size.width() > declared->width() || size.height() > declared->height())
        return std::nullopt;
    const auto decode = std::make_unique<Decode>(*declared, size);
    if (decode->image.isNull())
        return std::nullopt;
    const ReadStruct read(decode.get());
    if (!read.png || !read.info)
        return std::nullopt;
    // libpng calls the chunk after a stream cut short an error, which
    // leaves the rows read before it whole.
    if (!setjmp(png_jmpbuf(read.png))) {
        // Text, colour profiles and every other chunk beside the pixels are
        // skipped unread: a few kilobytes of compressed text unpack to gigabytes.
        png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        // zlib reports a wrong final checksum along with the last row's
        // bytes, which libpng then never hands over.
        png_set_option(read.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        png_set_progressive_read_fn(read.png, decode.get(), headerRead, rowRead, nullptr);
        // The progressive reader unpacks only as far as the last row: past
        // it, it warns and skips the rest unread.
        png_process_data(read.png, read.info,
                         const_cast<png_bytep>(reinterpret_cast<png_const_bytep>(data.data())), size_t(data.size()));
    }
    if (!decode->isWhole())
        return std::nullopt;
    decode->finishAveraging();
    return std::move(decode->image);
}

} // namespace tarnova
