#pragma once

#include "BrewProgressParser.h"
#include "CaskOperationState.h"

#include "installed/FileManager.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// One parse of a cask's output, handed back to the GUI thread.
struct BrewOutputProgressUpdate {
    std::optional<CaskOperationPhase> phase;
    std::optional<BrewProgressParser::ByteCounts> byteProgress;
    std::optional<QString> cachedDownloadPath;
    // The cached file's size, when the phase is usingCachedDownload and it is above 0.
    std::optional<qint64> cachedDownloadSize;

    bool operator==(const BrewOutputProgressUpdate&) const = default;
};

// Keeps the recent output of each cask and parses it into progress on a
// thread of its own ("com.tarnova.brew-parse"), so the GUI thread never
// parses. Chunks and resets are handled there one at a time, in call order;
// each parse's result comes back to the GUI thread as a queued call.
// ingest and reset are called on the thread that created the aggregator.
class BrewOutputAggregator final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using ProgressHandler = std::function<void(const BrewOutputProgressUpdate& update)>;

    // User-perceived characters of output kept per cask.
    static constexpr qsizetype bufferLength = 6000;
    // While a download reports its progress, ordinary chunks are parsed at most this often.
    static constexpr std::chrono::milliseconds parseInterval{100};

    // The clock is read on the parse thread, once per chunk; the steady clock by default.
    explicit BrewOutputAggregator(std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager(),
                                  Clock clock = {}, QObject* parent = nullptr);
    ~BrewOutputAggregator() override;

    // Queues the chunk for the token's buffer; `onProgress` is called later on
    // this object's thread with the result of each parse the chunk leads to.
    void ingest(const QString& chunk, const QString& token, ProgressHandler onProgress);
    // Queues forgetting the token's output, after the chunks ingested before.
    void reset(const QString& token);

    // A chunk that announces a new stage is parsed however recent the last parse.
    static bool announcesStage(QStringView chunk);
    // The size of the file a cached download names; nothing when it cannot be read or is 0.
    static std::optional<qint64> measureCachedDownload(const BrewProgressParser::Update& update,
                                                       const FileManager& fileManager);
    // The excerpt of a run's output that failure classification reads: the
    // filtered text, with some context before the last "Error:" line and
    // everything after it, at most 4,000 characters. Pure.
    static QString diagnostic(const QString& output);

private:
    class Queue;

    QThread thread_;
    Queue* queue_ = nullptr;
};

} // namespace tarnova
