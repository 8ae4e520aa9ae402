/*
 * Writes, reads, dates and lists files for tests, and keeps a clock that moves only when told. A
 * failed write or dating is reported to QTest and the function then returns normally, so the
 * caller runs on after it. The clock's time is one atomic count of milliseconds since the epoch,
 * shared with the functions it hands out.
 */
#include "FileTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace tarnova::test {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModificationDate(const QString& path, const QDateTime& date)
{
    QFile file(path);
    // Setting the time needs an open file; ReadOnly neither empties it nor creates a missing one.
    if (!file.open(QIODevice::ReadOnly) || !file.setFileTime(date, QFileDevice::FileModificationTime))
        QTest::qFail(qPrintable(QStringLiteral("cannot date ") + path), __FILE__, __LINE__);
}

QDateTime modificationDate(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toUTC();
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, so sorting makes lists comparable.
    files.sort();
    return files;
}

ManualClock::ManualClock(const QDateTime& start)
    : msecs_(std::make_shared<std::atomic<qint64>>(start.toMSecsSinceEpoch()))
{
}

std::function<QDateTime()> ManualClock::clock() const
{
    // Captures the shared count, not the object, so the function may outlive the ManualClock and
    // still follow its last time.
    return [msecs = msecs_] { return QDateTime::fromMSecsSinceEpoch(msecs->load(), Qt::UTC); };
}

QDateTime ManualClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(msecs_->load(), Qt::UTC);
}

void ManualClock::set(const QDateTime& date)
{
    msecs_->store(date.toMSecsSinceEpoch());
}

void ManualClock::advance(qint64 seconds)
{
    // One atomic step, so no concurrent change is lost; advance(90) adds 90000, and negative
    // seconds go back.
    msecs_->fetch_add(seconds * 1000);
}

} // namespace tarnova::test
