#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace tarnova::test {

// Writes a file, creating its folders; fails the running test when it cannot.
void writeFile(const QString& path, const QByteArray& data = {});
// The file's content; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Sets or reads a file's modification date (UTC).
void setModificationDate(const QString& path, const QDateTime& date);
QDateTime modificationDate(const QString& path);
// Every file below the folder (hidden ones too), relative to it, sorted.
QStringList filesBelow(const QString& folder);

// A clock the test moves by hand; safe to read from any thread.
class ManualClock {
public:
    explicit ManualClock(const QDateTime& start);
    std::function<QDateTime()> clock() const;
    QDateTime now() const;
    void set(const QDateTime& date);
    void advance(qint64 seconds);

private:
    std::shared_ptr<std::atomic<qint64>> msecs_;
};

} // namespace tarnova::test
