// What icons cost the program by their pixels: a batch of icons of the size
// makers ship, beside batches of icons far larger in pixels though small on
// the wire, each loaded through the program's own icon cache in a fresh
// process.

#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"

#include "FrameClock.h"
#include "IconLoading.h"
#include "BenchCatalogue.h"
#include "LoopbackHttpServer.h"
#include "ResidentMemory.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace tarnova;

namespace {

// The sizes named in this text repeat those in `cases`, so a changed size has to be changed in
// both places.
const char* const helpText = R"(Loads a batch of icons through the program's own icon cache from a loopback
server, each batch in a fresh process, and prints for each the processor
time per icon, the time the batch took, the peak resident memory and what
the disk cache holds afterwards. The icons of the size makers ship (1024
pixels square) are the baseline; beside them, icons of more pixels that
compress to little: 3000 pixels square, and 5000 pixels square, which a
mirror served at 97 KB each. Each figure is the median over the runs.

Usage:
  bench_icon_decode [--icons N] [--runs N]
)";

// One batch. The name travels twice, as the folder in the server's routes and as the value of
// --child, and the child builds its requests from it, so it has to stay usable inside a URL path.
struct Case {
    QString name;
    int side;
    // Printed in a column 34 characters wide; a longer label pushes the figures of its row out of
    // line.
    const char* label;
};

// The order matters: the first entry is the baseline that the "over base" column subtracts from
// each row.
const std::vector<Case> cases{
    {QStringLiteral("makers"), 1024, "1024 x 1024, as makers ship them"},
    {QStringLiteral("large"), 3000, "3000 x 3000"},
    {QStringLiteral("huge"), 5000, "5000 x 5000"},
};

// A picture as a plain icon is drawn, a gradient behind a circle, which
// compresses about as well as such an icon does.
QByteArray iconPNG(int side)
{
    // Four bytes a pixel, so 5000 square takes 100,000,000 bytes. Only the parent draws these
    // pictures; a child returns from main before it gets here.
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the rounded corners are never painted over. Without
    // this fill they would be noise, which also compresses badly.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, side);
    gradient.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    gradient.setColorAt(1, QColor(0x00, 0xd2, 0xff));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // The corner radius is a fifth of the side: 204.8 pixels for 1024.
    painter.drawRoundedRect(QRectF(0, 0, side, side), side / 5.0, side / 5.0);
    painter.setBrush(QColor(0xfd, 0xf6, 0xe4));
    // The radius is a quarter of the side, so at 1024 the circle is centred on 512 and reaches
    // from 256 to 768.
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), side / 4.0, side / 4.0);
    // Painting has to be finished before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The parent names its routes with this and the child its casks, so an index must give the same
// token in both processes.
QString token(int index)
{
    return QStringLiteral("icon-%1").arg(index);
}

// User and system time of the whole process, all threads together, so work done on other threads
// counts too. 1 second and 250,000 microseconds give 1.25.
double processorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Loads `count` icons from the case's folder on the server in this process
// and reports its figures.
int childMain(const QString& name, const QString& base, int count)
{
    // A new folder for each child, so the disk cache starts empty and each run pays for loading.
    // Declared first, it is removed only after the cache objects that use it are gone.
    QTemporaryDir folder;
    IconDiskCache disk(folder.filePath(QStringLiteral("icons")));
    QNetworkAccessManager session;
    // For the batch "makers" the first source is the base address followed by /makers/; the other
    // two stay empty. The lambda holds references to `base` and `name`, which outlive the cache.
    ImageCacheService cache(&session, &disk, [&] { return IconSources{base + u'/' + name + u'/', {}, {}}; });
    QList<Cask> casks;
    for (int index = 0; index < count; ++index) {
        Cask cask;
        cask.token = token(index);
        casks.append(cask);
    }
    // Read once the casks and the cache exist, so their setup is not charged to the icons.
    const double processorBefore = processorSeconds();
    QElapsedTimer clock;
    clock.start();
    // -1 stands for "no answer yet"; 0 has to stay free for a batch that finished without an icon.
    int loaded = -1;
    bench::loadIcons(cache, casks, [&](int icons) { loaded = icons; });
    // If the callback has not run by the limit, the child ends with status 1 and reports no
    // figures.
    if (!bench::runUntil([&] { return loaded >= 0; }, 60'000))
        return 1;
    // Both times are taken before the stored files are examined, which keeps that work out of
    // them.
    const qint64 elapsed = clock.elapsed();
    const double processor = processorSeconds() - processorBefore;

    qint64 diskBytes = 0;
    int largestStored = 0;
    // Without a flag for subfolders the iterator sees only files directly in the cache's folder.
    QDirIterator stored(folder.filePath(QStringLiteral("icons")), {QStringLiteral("*.png")}, QDir::Files);
    while (stored.hasNext()) {
        const QString path = stored.next();
        diskBytes += stored.fileInfo().size();
        // The reader takes the size from the PNG header without decoding the pixels, so this check
        // does not swell the peak memory reported below.
        const QSize size = QImageReader(path).size();
        // The longest side over all stored files. An unreadable file gives a size of -1 by -1 and
        // leaves the maximum as it was.
        largestStored = std::max({largestStored, size.width(), size.height()});
    }
    // The parent looks these figures up by the same keys. Times and bytes are divided by the
    // batch: 1.2 processor seconds over 24 icons is 50.0 ms each. The count is at least 1, as main
    // ensures.
    bench::reportFigures({{QStringLiteral("processor"), QString::number(processor * 1000 / count, 'f', 1)},
                          {QStringLiteral("milliseconds"), QString::number(elapsed)},
                          {QStringLiteral("peak"), QString::number(test::peakResidentMegabytes(), 'f', 1)},
                          {QStringLiteral("disk"), QString::number(double(diskBytes) / 1024 / count, 'f', 1)},
                          {QStringLiteral("stored"), QString::number(largestStored)},
                          {QStringLiteral("loaded"), QString::number(loaded)}});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(helpText));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each batch (3)."),
                                        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption iconsOption(QStringLiteral("icons"), QStringLiteral("Icons in a batch (24)."),
                                         QStringLiteral("count"), QStringLiteral("24"));
    const QCommandLineOption child(QStringLiteral("child"), QStringLiteral("Load one batch in this process."),
                                   QStringLiteral("case"));
    const QCommandLineOption base(QStringLiteral("base"), QStringLiteral("The server the batch asks."),
                                  QStringLiteral("url"));
    parser.addOptions({runsOption, iconsOption, child, base});
    parser.process(app);
    // Text that is no number converts to 0, which becomes 1 here, so the divisions by the count
    // hold.
    const int icons = std::max(1, parser.value(iconsOption).toInt());
    // The same program plays both parts: with --child it loads one batch and leaves before any
    // server is started or picture drawn.
    if (parser.isSet(child))
        return childMain(parser.value(child), parser.value(base), icons);

    test::LoopbackHttpServer server;
    // Runs parallel to `cases`: entry 1 is the size of the 3000 pixel picture.
    std::vector<qint64> wireBytes;
    // One picture per case is served under every token, so 24 icons make 72 routes but only three
    // pictures are drawn.
    for (const Case& each : cases) {
        const QByteArray body = iconPNG(each.side);
        wireBytes.push_back(body.size());
        for (int index = 0; index < icons; ++index)
            server.setRoute(u'/' + each.name + u'/' + token(index) + QStringLiteral(".png"), {200, body, {}});
    }

    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::printf("%d icons a batch, kept at most %d pixels on a side; medians of %d runs\n\n", icons,
                ImageCacheService::decodedIconSideFor(2), runs);
    std::printf("%-34s %8s %10s %10s %10s %10s %10s %8s\n", "icons", "wire KB", "CPU ms/ic", "batch ms", "peak MB",
                "over base", "disk KB/ic", "stored");
    const QProcessEnvironment environment = bench::benchChildEnvironment();
    double baseline = 0;
    for (size_t at = 0; at < cases.size(); ++at) {
        const Case& each = cases[at];
        QList<double> processor, milliseconds, peaks, disk;
        // Taken from the last run only, unlike the other figures, which are medians.
        QString stored, loaded;
        for (int run = 0; run < runs; ++run) {
            // The icon count is passed on so that the child asks for just the tokens that have
            // routes.
            const std::optional<QMap<QString, QString>> figures = bench::runBenchChild(
                {QStringLiteral("--child"), each.name, QStringLiteral("--base"), server.baseUrl().toString(),
                 QStringLiteral("--icons"), QString::number(icons)},
                environment, QStringLiteral("peak"));
            // One failed child ends the benchmark; rows already printed stay.
            if (!figures)
                return 1;
            processor.append(figures->value(QStringLiteral("processor")).toDouble());
            milliseconds.append(figures->value(QStringLiteral("milliseconds")).toDouble());
            peaks.append(figures->value(QStringLiteral("peak")).toDouble());
            disk.append(figures->value(QStringLiteral("disk")).toDouble());
            stored = figures->value(QStringLiteral("stored"));
            loaded = figures->value(QStringLiteral("loaded"));
        }
        const double peak = bench::median(peaks);
        // The first row sets the baseline and so shows 0.0 over it. With a first peak of 80 MB, a
        // later peak of 95 shows 15.0.
        if (at == 0)
            baseline = peak;
        std::printf("%-34s %8.1f %10.1f %10.0f %10.1f %10.1f %10.1f %8s  (%s shown)\n", each.label,
                    double(wireBytes[at]) / 1024, bench::median(processor), bench::median(milliseconds), peak,
                    peak - baseline, bench::median(disk), qPrintable(stored), qPrintable(loaded));
        // Shows each row as soon as its batch is done, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}
