// Many icons decoded at once on the decode pool in a process that has
// decoded no image before: the way a window full of cards starts. Run under
// the sanitizers, this shows the image-format plugins are loaded before the
// pool threads decode. The fixture's PNGs are written by hand so that
// nothing here loads Qt's image readers or writers before the service does.

#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace tarnova;

namespace {

constexpr int iconCount = 200;
constexpr int iconSide = 256;

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32Of(typed));
}

// A square PNG of one opaque colour.
QByteArray solidPNG(int side, QRgb color)
{
    QByteArray header = bigEndian(quint32(side)) + bigEndian(quint32(side));
    header += QByteArray::fromHex("0806000000");  // 8 bits, RGBA, deflate, no filter, no interlace
    QByteArray row(1 + 4 * side, '\0');
    for (int x = 0; x < side; ++x) {
        row[1 + 4 * x] = char(qRed(color));
        row[2 + 4 * x] = char(qGreen(color));
        row[3 + 4 * x] = char(qBlue(color));
        row[4 + 4 * x] = char(0xff);
    }
    // qCompress gives a zlib stream behind a four-byte length of its own.
    const QByteArray pixels = qCompress(row.repeated(side)).mid(4);
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) + chunk("IDAT", pixels)
        + chunk("IEND", {});
}

QRgb colorAt(int index)
{
    return qRgb(index % 256, (index * 7) % 256, 255 - index % 256);
}

QString tokenAt(int index)
{
    return QStringLiteral("icon-%1").arg(index);
}

Cask caskOf(const QString& token)
{
    Cask cask;
    cask.token = token;
    return cask;
}

QCoro::Task<> loadInto(ImageCacheService& service, int index, QList<std::optional<QImage>>& images, int& answered)
{
    images[index] = co_await service.loadImage(caskOf(tokenAt(index)));
    ++answered;
}

} // namespace

class tst_ConcurrentIconDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void manyIconsAtOnceFromAColdStart()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("icons"));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < iconCount; ++i) {
            QFile file(folder + u'/' + tokenAt(i) + QStringLiteral(".png"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(solidPNG(iconSide, colorAt(i)));
        }

        QNetworkAccessManager session;
        IconDiskCache disk(folder);
        // Every icon is on the disk; the sources are never asked.
        ImageCacheService service(&session, &disk, [] { return IconSources{}; });
        service.setKnownIconTokens([] { return QSet<QString>(); });

        QList<std::optional<QImage>> images(iconCount);
        int answered = 0;
        for (int i = 0; i < iconCount; ++i)
            loadInto(service, i, images, answered);
        QTRY_COMPARE_WITH_TIMEOUT(answered, iconCount, 60'000);

        const int kept = service.decodedIconSide();
        for (int i = 0; i < iconCount; ++i) {
            QVERIFY2(images[i].has_value(), qPrintable(tokenAt(i)));
            // Kept at the size views show, not the file's.
            QCOMPARE(images[i]->size(), QSize(kept, kept));
            QCOMPARE(images[i]->pixel(kept / 2, kept / 2), colorAt(i));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ConcurrentIconDecoding)
#include "tst_ConcurrentIconDecoding.moc"
