#include "BrewOutputAggregator.h"

#include "DiagnosticLineFilter.h"
#include "GraphemeText.h"

#include <QHash>

namespace tarnova {

namespace {

constexpr qsizetype diagnosticWholeLength = 1200;
constexpr qsizetype diagnosticContextLength = 600;
constexpr qsizetype diagnosticLength = 4000;

} // namespace

// The parse thread's side: every buffer and parse time is touched only here.
class BrewOutputAggregator::Queue final : public QObject {
public:
    Queue(std::shared_ptr<const FileManager> fileManager, Clock clock, QObject* delivery)
        : fileManager_(std::move(fileManager)), clock_(std::move(clock)), delivery_(delivery)
    {
    }

    void process(const QString& chunk, const QString& token, const ProgressHandler& onProgress)
    {
        const auto now = clock_();
        Buffer& buffer = buffers_[token];
        // Trimmed in batches: the text is cut back to the kept length only
        // once it has grown well past it, and the parse reads just the kept length.
        buffer.text += chunk;
        if (buffer.text.size() > 2 * bufferLength)
            buffer.text = lastGraphemeClusters(buffer.text, bufferLength);

        if (!announcesStage(chunk) && buffer.lastParse && now - *buffer.lastParse < parseInterval)
            return;

        const BrewProgressParser::Update parsed = BrewProgressParser::parse(lastGraphemeClusters(buffer.text, bufferLength));
        // A download whose total is not known yet redraws as often as one
        // that reports it, so it is held to the same pace.
        if (parsed.byteProgress || parsed.phase == CaskOperationPhase::downloading)
            buffer.lastParse = now;
        BrewOutputProgressUpdate update{parsed.phase, parsed.byteProgress, parsed.cachedDownloadPath,
                                        measureCachedDownload(parsed, *fileManager_)};
        QMetaObject::invokeMethod(
            delivery_, [onProgress, update = std::move(update)] { onProgress(update); }, Qt::QueuedConnection);
    }

    void reset(const QString& token) { buffers_.remove(token); }

private:
    struct Buffer {
        QString text;
        // The last parse that found a download under way.
        std::optional<std::chrono::steady_clock::time_point> lastParse;
    };

    std::shared_ptr<const FileManager> fileManager_;
    Clock clock_;
    QObject* delivery_;
    QHash<QString, Buffer> buffers_;
};

BrewOutputAggregator::BrewOutputAggregator(std::shared_ptr<const FileManager> fileManager, Clock clock,
                                           QObject* parent)
    : QObject(parent)
{
    if (!clock)
        clock = [] { return std::chrono::steady_clock::now(); };
    queue_ = new Queue(fileManager ? std::move(fileManager) : FileManager::sharedDefaultManager(), std::move(clock),
                       this);
    thread_.setObjectName(QStringLiteral("com.tarnova.brew-parse"));
    queue_->moveToThread(&thread_);
    thread_.start();
}

BrewOutputAggregator::~BrewOutputAggregator()
{
    // Results still queued for this object are dropped with it.
    thread_.quit();
    thread_.wait();
    delete queue_;
}

void BrewOutputAggregator::ingest(const QString& chunk, const QString& token, ProgressHandler onProgress)
{
    QMetaObject::invokeMethod(
        queue_, [queue = queue_, chunk, token, onProgress = std::move(onProgress)] {
            queue->process(chunk, token, onProgress);
        },
        Qt::QueuedConnection);
}

void BrewOutputAggregator::reset(const QString& token)
{
    QMetaObject::invokeMethod(
        queue_, [queue = queue_, token] { queue->reset(token); }, Qt::QueuedConnection);
}

bool BrewOutputAggregator::announcesStage(QStringView chunk)
{
    return chunk.contains(QLatin1String("==>")) || chunk.contains(QLatin1String("Verifying"))
           || chunk.contains(QLatin1String("Already downloaded:"));
}

std::optional<qint64> BrewOutputAggregator::measureCachedDownload(const BrewProgressParser::Update& update,
                                                                  const FileManager& fileManager)
{
    if (update.phase != CaskOperationPhase::usingCachedDownload || !update.cachedDownloadPath)
        return std::nullopt;
    // Homebrew's cache names downloads through symbolic links; the size
    // that matters is the downloaded file's, not the link's.
    const std::optional<qint64> size = fileManager.fileSize(*update.cachedDownloadPath);
    if (!size || *size <= 0)
        return std::nullopt;
    return size;
}

QString BrewOutputAggregator::diagnostic(const QString& output)
{
    const QString trimmed = diagnosticLineFilter(output).trimmed();
    if (graphemeClusterCount(trimmed) > diagnosticWholeLength) {
        const qsizetype error = trimmed.lastIndexOf(QLatin1String("\nError:"));
        if (error >= 0) {
            if (const std::optional<qsizetype> back = graphemeClustersBefore(trimmed, error, diagnosticContextLength)) {
                // Start at the beginning of a line.
                const qsizetype lineFeed = trimmed.indexOf(u'\n', *back);
                return lastGraphemeClusters(trimmed.mid(lineFeed + 1), diagnosticLength);
            }
        }
    }
    return lastGraphemeClusters(trimmed, diagnosticLength);
}

} // namespace tarnova
