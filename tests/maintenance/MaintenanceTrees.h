#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "maintenance/MaintenanceProbing.h"

#include "homebrew/DeferredEvent.h"

#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>

#include <sys/stat.h>

namespace tarnova::test {

// The space an item itself takes on disk (a link is not followed): what the
// probe counts, which differs from the length by file system.
inline qint64 allocated(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

// Whole pages of content, so that each file really takes space.
inline QByteArray pages(int count)
{
    return QByteArray(count * 4096, 'x');
}

// The name Homebrew gives a download: the SHA-256 of its address, "--", the file's name.
inline QString downloadName(const QString& file)
{
    return QString(64, u'a') + QStringLiteral("--") + file;
}

// Where Homebrew keeps that download in its cache folder.
inline QString homebrewDownload(const QString& cache, const QString& file)
{
    return cache + QStringLiteral("/downloads/") + downloadName(file);
}

// A symbolic link at `path` to `target`, creating its folder.
inline void link(const QString& target, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::link(target, path))
        QTest::qFail(qPrintable(QStringLiteral("cannot link ") + path), __FILE__, __LINE__);
}

// Opens once the expected number of probe calls have started, so that a
// scan which waited for one measurement before starting the next would
// never get its first result.
class StartGate {
public:
    explicit StartGate(int expected) : expected_(expected) {}

    QCoro::Task<> arrive()
    {
        if (++started_ >= expected_)
            open();
        if (open_)
            co_return;
        DeferredEvent& event = *waiting_.emplace_back(std::make_unique<DeferredEvent>());
        if (waiting_.size() == 1) {
            QTimer::singleShot(std::chrono::seconds(10), &guard_, [this] {
                if (!open_) {
                    gaveUp_ = true;
                    open();
                }
            });
        }
        co_await event.wait();
    }

    int started() const { return started_; }
    // Some call waited in vain: the calls did not all start together.
    bool gaveUp() const { return gaveUp_; }

private:
    void open()
    {
        open_ = true;
        for (const auto& event : waiting_)
            event->fire();
    }

    QObject guard_;
    std::deque<std::unique_ptr<DeferredEvent>> waiting_;
    int expected_;
    int started_ = 0;
    bool open_ = false;
    bool gaveUp_ = false;
};

// The live probe, with every call held at the gate until enough have started.
class GatedProbe final : public MaintenanceProbing {
public:
    GatedProbe(std::shared_ptr<MaintenanceProbing> probe, StartGate& gate) : probe_(std::move(probe)), gate_(gate) {}

    QCoro::Task<QList<CachedInstaller>> cachedInstallers(QString cacheDirectory) override
    {
        auto arriving = gate_.arrive();
        co_await arriving;
        co_return co_await probe_->cachedInstallers(cacheDirectory);
    }
    QCoro::Task<std::optional<BrewProbeResult>> run(QString executable, QStringList arguments,
                                                    std::optional<ProbeEnvironment> overrides) override
    {
        auto arriving = gate_.arrive();
        co_await arriving;
        co_return co_await probe_->run(executable, arguments, overrides);
    }
    QCoro::Task<qint64> directorySize(QString folder) override
    {
        auto arriving = gate_.arrive();
        co_await arriving;
        co_return co_await probe_->directorySize(folder);
    }
    QCoro::Task<HomebrewCacheUsage> cacheUsage(QString cacheDirectory) override
    {
        auto arriving = gate_.arrive();
        co_await arriving;
        co_return co_await probe_->cacheUsage(cacheDirectory);
    }
    QCoro::Task<CacheRemoval> removeContents(QString folder) override { return probe_->removeContents(folder); }

private:
    std::shared_ptr<MaintenanceProbing> probe_;
    StartGate& gate_;
};

} // namespace tarnova::test
