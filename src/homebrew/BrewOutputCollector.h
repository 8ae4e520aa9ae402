#pragma once

#include "support/UniqueFileDescriptor.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QSocketNotifier;

namespace tarnova {

// Turns a stream of raw reads into UTF-8 text. A read may end inside a
// multi-byte character; those bytes (at most three) wait for the next read
// instead of spoiling it. Anything else that is not UTF-8 becomes U+FFFD.
class Utf8ChunkDecoder {
public:
    QString decode(const QByteArray& bytes);

private:
    QByteArray pending_;
};

// Removes CSI escape sequences and turns CR LF and lone CR into LF.
QString cleanBrewOutput(const QString& text);

// Collects one run's output: reads the terminal or pipe, cleans each read,
// keeps the filtered tail and forwards the cleaned chunks. Lives on a thread
// of its own for the run, so nothing here ever waits on the GUI thread.
class BrewOutputCollector : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype tailLength = 2000;
    static constexpr std::chrono::milliseconds exitGracePeriod{2000};

    // Takes ownership of the reading end; it is closed with the collector.
    explicit BrewOutputCollector(UniqueFileDescriptor readEnd, QObject* parent = nullptr);
    ~BrewOutputCollector() override;

    // One read: empty data is end of output.
    void consume(const QByteArray& data);

public Q_SLOTS:
    // Starts watching the reading end; call on the collector's thread.
    void attach();
    // The child has been reaped.
    void markExited();

Q_SIGNALS:
    // A non-empty cleaned chunk, after the tail has taken it in.
    void forwarded(const QString& chunk);
    // The tail, once: at the later of end of output and exit, at most the
    // grace period after exit.
    void finished(const QString& tail);

private:
    void readAvailable();
    void finish();

    UniqueFileDescriptor readEnd_;
    QSocketNotifier* notifier_ = nullptr;
    Utf8ChunkDecoder decoder_;
    QString tail_;
    bool sawEOF_ = false;
    bool exited_ = false;
    bool finished_ = false;
};

} // namespace tarnova
