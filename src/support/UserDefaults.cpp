#include "UserDefaults.h"

#include "FileReplacement.h"
#include "UniqueFileDescriptor.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tarnova {
namespace {

// Beside the settings, how often writes changed each key: a change of a key
// shows there even where it ends at the value the key held. Older versions
// read it as one more setting, and keep it as they keep any other.
using KeyChanges = QHash<QString, qint64>;

// CBOR keeps every value's type exactly: integers stay integers, doubles stay
// doubles, dates stay dates. Text formats such as INI lose that distinction.
std::optional<QVariantMap> keysFromCbor(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QVariantMap();
    QCborParserError error;
    // The parser bounds its nesting depth, so a file nested past it is
    // refused as unreadable instead of exhausting the stack.
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !root.isMap())
        return std::nullopt;
    const QCborMap cbor = root.toMap();
    QVariantMap keys;
    for (auto it = cbor.begin(); it != cbor.end(); ++it)
        keys.insert(it.key().toString(), it.value().toVariant());
    return keys;
}

// Takes the counts of changes out of the keys; what is no count (a negative
// or fractional number, a text) is left out, as if the key had none.
KeyChanges takeKeyChanges(QVariantMap& keys)
{
    KeyChanges changes;
    const QVariantMap counts = keys.take(UserDefaults::keyChangesKey()).toMap();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value().metaType().id() == QMetaType::LongLong && it.value().toLongLong() >= 0)
            changes.insert(it.key(), it.value().toLongLong());
    }
    return changes;
}

// The count after one more change. A count that cannot go on starts again
// at the first change: another program only asks whether a key's count
// differs from the one it noted, and 1 differs from the largest count.
qint64 nextCount(qint64 count)
{
    return count < std::numeric_limits<qint64>::max() ? count + 1 : 1;
}

QByteArray cborFromKeys(const QVariantMap& keys, const KeyChanges& changes)
{
    QCborMap cbor;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        cbor.insert(it.key(), QCborValue::fromVariant(it.value()));
    if (!changes.isEmpty()) {
        QCborMap counts;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            counts.insert(it.key(), it.value());
        cbor.insert(UserDefaults::keyChangesKey(), counts);
    }
    return cbor.toCborValue().toCbor();
}

// How many unreadable contents the store remembers having found: a bound on
// what a file that keeps changing can make it hold.
constexpr qsizetype unmovedUnreadableRemembered = 32;
// How many copies of one file that cannot be moved aside a run makes, and
// of all such files at one path: past the contents remembered, one that
// keeps changing would be copied at every write, and so would one that is
// replaced by a new file at every change.
constexpr int unmovedCopiesPerFile = 32;

// The settings file as one read finds it.
struct FileContents {
    bool exists = false;
    // NoError when `keys` holds what the file says.
    QSettings::Status status = QSettings::NoError;
    QVariantMap keys;
    KeyChanges keyChanges;
    // The path ends in another user's link in a shared folder, which is
    // neither read nor written through.
    bool linkRefused = false;
    // Of a file that was opened but could not be read: its device and
    // inode, and where it was read but did not parse, its bytes.
    QByteArray identity;
    std::optional<QByteArray> unreadBytes;
};

// `heldKeys`: the file held keys when last read or written.
FileContents readSettingsFile(const QString& path, bool heldKeys = false)
{
    // A pipe or a device in the file's place would hold a blocking open, and
    // the program with it, for good: the open never waits, and only a
    // regular file is read.
    const ReachedFile reached = openReachedFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const UniqueFileDescriptor& descriptor = reached.descriptor;
    FileContents unread{true, QSettings::AccessError};
    unread.linkRefused = reached.linkRefused;
    if (reached.linkRefused)
        return unread;
    if (!descriptor.isValid() && !QFileInfo::exists(path))
        return {};
    // A file closed to reading is told apart by what a look at it finds.
    const UniqueFileDescriptor looked = descriptor.isValid() ? UniqueFileDescriptor()
                                                             : openReachedFile(path, O_PATH | O_CLOEXEC).descriptor;
    struct stat status {};
    if (::fstat(descriptor.isValid() ? descriptor.get() : looked.get(), &status) != 0)
        return unread;
    unread.identity = QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
    if (!descriptor.isValid() || !S_ISREG(status.st_mode))
        return unread;
    QFile file;
    if (!file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return unread;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unread;
    std::optional<QVariantMap> keys = keysFromCbor(bytes);
    // No write leaves the file empty: found empty after it held keys, it was cut short.
    if (!keys || (bytes.isEmpty() && heldKeys)) {
        unread.status = QSettings::FormatError;
        unread.unreadBytes = bytes;
        return unread;
    }
    FileContents contents{true, QSettings::NoError, *std::move(keys)};
    contents.keyChanges = takeKeyChanges(contents.keys);
    return contents;
}

QString& standardPathOverride()
{
    static QString path;
    return path;
}

std::unique_ptr<UserDefaults>& standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

QString defaultStandardPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Tarnova/defaults.cbor");
}

// The form a value takes after a round trip through the file, so that equal
// values compare equal before and after a restart.
QVariant canonical(const QVariant& value)
{
    return QCborValue::fromVariant(value).toVariant();
}

// Takes the settings file's lock within `milliseconds`. QLockFile's own wait
// doubles its pause from a tenth of a second, so it looks five times in three
// seconds, and loses its turn to any program that looks more often.
bool takeLock(QLockFile& lock, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(10, deadline.remainingTime()));
    }
    return true;
}

// Why the settings file's lock could not be taken.
UserDefaults::SaveFailure lockFailure(QLockFile::LockError error, const QString& folder)
{
    if (error == QLockFile::LockFailedError)
        return UserDefaults::SaveFailure::busy;
    if (error == QLockFile::PermissionError || !QFileInfo(folder).isDir())
        return UserDefaults::SaveFailure::notWritable;
    // Qt tells a lock that could not be written only as an unknown error.
    struct statvfs space {};
    if (::statvfs(QFile::encodeName(folder).constData(), &space) == 0 && space.f_bavail == 0)
        return UserDefaults::SaveFailure::diskFull;
    return UserDefaults::SaveFailure::other;
}

UserDefaults::SaveFailure saveFailureOf(const FileReplacementFailure& failure)
{
    if (failure.isDiskFull())
        return UserDefaults::SaveFailure::diskFull;
    if (failure.isMountedFile())
        return UserDefaults::SaveFailure::mountedFile;
    // Only the new file is made in the folder; a later step that is refused
    // is refused for the settings file itself.
    if (failure.isNotWritable())
        return failure.step == FileReplacementFailure::Step::create ? UserDefaults::SaveFailure::notWritable
                                                                    : UserDefaults::SaveFailure::fileNotWritable;
    return UserDefaults::SaveFailure::other;
}

bool isType(const QVariant& value, QMetaType::Type type)
{
    return value.isValid() && value.metaType().id() == type;
}

// Equal values of one type count as the same; another type is another value.
bool isSameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.metaType() == b.metaType() && a == b;
}

} // namespace

const QString& UserDefaults::keyChangesKey()
{
    static const QString key = QStringLiteral("tarnova.keyChanges");
    return key;
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent, std::function<QDateTime()> clock)
    : QObject(parent), retryTimer_(this),
      clock_(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); })
{
    connect(&retryTimer_, &QTimer::timeout, this, &UserDefaults::retrySave);
    openLocked(filePath);
}

void UserDefaults::openLocked(const QString& filePath)
{
    filePath_ = filePath;
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    FileContents contents = readSettingsFile(filePath);
    stored_ = std::move(contents.keys);
    keyChanges_ = std::move(contents.keyChanges);
    pending_.clear();
    fileKeyAtFailure_.clear();
    unmovedUnreadable_.clear();
    status_ = contents.status;
    fileHeldKeys_ = contents.exists ? std::optional(!stored_.isEmpty()) : std::nullopt;
}

UserDefaults::WriteOutcome UserDefaults::writeLocked(LockWait wait)
{
    WriteOutcome outcome;
    const std::optional<SaveFailure> failureBefore = saveFailure_;
    const QString folderBefore = saveFailureFolder_;
    // `seen`: the file as this write found it, where it could be read.
    const auto failed = [&](SaveFailure failure, const QString& folder, const FileContents& seen) {
        // A later write tells by these whether another program changed a
        // key after this change failed; a key noted at an earlier failure
        // keeps that older note.
        if (seen.status == QSettings::NoError) {
            for (const QString& key : std::as_const(pending_)) {
                if (!fileKeyAtFailure_.contains(key))
                    fileKeyAtFailure_.insert(key, {seen.keys.value(key), seen.keyChanges.value(key)});
            }
        }
        status_ = QSettings::AccessError;
        saveFailure_ = failure;
        saveFailureFolder_ = folder.isEmpty() ? QFileInfo(filePath_).path() : folder;
        if (retryIntervalMilliseconds_ > 0) {
            // Started in the timer's own thread; a write on another one queues it.
            QMetaObject::invokeMethod(&retryTimer_,
                                      [timer = &retryTimer_, interval = retryIntervalMilliseconds_] {
                                          if (!timer->isActive())
                                              timer->start(interval);
                                      });
        }
        outcome.failureChanged = saveFailure_ != failureBefore || saveFailureFolder_ != folderBefore;
        return outcome;
    };
    // Two programs writing the file take turns, but a stopped one must not
    // hold this one up for ever, nor the window once per change: once the
    // file was found held, changes only look. A last save waits all the
    // same, or what it carries goes with the store.
    const bool waits = wait == LockWait::always
        || (wait == LockWait::unlessFoundHeld && saveFailure_ != SaveFailure::busy);
    QLockFile lock(filePath_ + QStringLiteral(".lock"));
    if (!takeLock(lock, waits ? lockWaitMilliseconds_ : 0)) {
        // The file is only ever replaced whole, so a look without the lock
        // reads one version of it.
        return failed(lockFailure(lock.error(), QFileInfo(filePath_).path()), {},
                      readSettingsFile(filePath_, fileHeldKeys_.value_or(false)));
    }
    const FileContents contents = readSettingsFile(filePath_, fileHeldKeys_.value_or(false));
    QVariantMap keys;
    // The counts each change written here raises.
    KeyChanges counted = keyChanges_;
    if (contents.status != QSettings::NoError) {
        // Nothing of the file can be read: it goes aside, and the file
        // written holds everything this store read and changed. Nothing is
        // read or kept through another user's link, and nothing written.
        if (!contents.linkRefused)
            keepUnreadableFileLocked(contents.identity, contents.unreadBytes);
        keys = stored_;
    } else if (contents.exists || fileHeldKeys_) {
        // The file as it is now, with this store's changes over it: keys
        // another program wrote stay, and a file it removed starts afresh.
        // A change of theirs made after this store's change failed is the
        // newer one, and stays, even where it ends at the value the key had.
        keys = contents.keys;
        counted = contents.keyChanges;
        const QSet<QString> changes = pending_;
        for (const QString& key : changes) {
            const QVariant theirs = keys.value(key);
            if (const auto noted = fileKeyAtFailure_.constFind(key);
                noted != fileKeyAtFailure_.constEnd()
                && (!isSameValue(noted->value, theirs) || noted->changes != counted.value(key))) {
                pending_.remove(key);
                fileKeyAtFailure_.remove(key);
                if (!isSameValue(stored_.value(key), theirs))
                    outcome.taken += key;
            } else if (const auto it = stored_.constFind(key); it != stored_.constEnd()) {
                keys.insert(key, *it);
            } else {
                keys.remove(key);
            }
        }
    } else {
        keys = stored_;
    }
    for (const QString& key : std::as_const(pending_))
        counted.insert(key, nextCount(counted.value(key)));
    stored_ = std::move(keys);
    keyChanges_ = counted;

    if (const std::optional<FileReplacementFailure> failure = replaceFile(filePath_, cborFromKeys(stored_, counted)))
        return failed(saveFailureOf(*failure), failure->folder, contents);
    pending_.clear();
    fileKeyAtFailure_.clear();
    status_ = QSettings::NoError;
    saveFailure_.reset();
    saveFailureFolder_.clear();
    fileHeldKeys_ = !stored_.isEmpty();
    outcome.failureChanged = saveFailure_ != failureBefore;
    return outcome;
}

void UserDefaults::announce(const WriteOutcome& outcome)
{
    for (const QString& key : outcome.taken)
        Q_EMIT valueChanged(key);
    if (outcome.failureChanged)
        Q_EMIT saveFailureChanged();
}

void UserDefaults::warnOfUnsavedChangesLocked() const
{
    if (pending_.isEmpty())
        return;
    QStringList keys(pending_.begin(), pending_.end());
    keys.sort();
    qWarning("tarnova: the settings file %s could not be written; these changes are lost: %s",
             qPrintable(filePath_), qPrintable(keys.join(QStringLiteral(", "))));
}

void UserDefaults::keepUnreadableFileLocked(const QByteArray& identity, const std::optional<QByteArray>& bytes)
{
    // A file that cannot be moved aside (a mounted one) is found again by
    // every write until one replaces it, and another program may write
    // other contents to it and back meanwhile: each contents is kept once.
    // Contents that could not be read are told by the file that holds them.
    QByteArray found;
    if (bytes)
        found = 'c' + QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    else if (!identity.isEmpty())
        found = 'f' + identity;
    const auto known = std::find_if(unmovedUnreadable_.begin(), unmovedUnreadable_.end(),
                                    [&found](const UnreadableFile& file) { return file.found == found; });
    const bool foundBefore = !found.isEmpty() && known != unmovedUnreadable_.end();
    if (foundBefore && known->copied)
        return;
    // The file goes only once it could not be read; whatever the user could
    // still recover from it stays beside it.
    const QString base = filePath_ + QStringLiteral(".unreadable-")
        + clock_().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    QString kept = base;
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = base + u'-' + QString::number(n);
    // Moved by the system alone, never over another file: where a move
    // fails, the bytes the read found are copied, never read again through
    // the path, where a pipe would hold the read for good. The copy is the
    // user's alone: its folder may be shared, and the file's group is not
    // the copy's.
    const bool moved = ::renameat2(AT_FDCWD, QFile::encodeName(filePath_).constData(), AT_FDCWD,
                                   QFile::encodeName(kept).constData(), RENAME_NOREPLACE)
        == 0;
    bool copied = false;
    if (moved) {
        fileHeldKeys_.reset();
    } else {
        const QByteArray file = identity.isEmpty() ? QFile::encodeName(filePath_) : identity;
        int& copiesAtPath = unmovedCopiesAtPath_[filePath_];
        if (bytes && (copiesAtPath >= unmovedCopiesPerFile || unmovedCopies_.value(file) >= unmovedCopiesPerFile)) {
            // Said once a path, when the first copy is refused, whichever
            // bound refused it; nothing more is kept from that path.
            if (copiesAtPath <= unmovedCopiesPerFile) {
                copiesAtPath = unmovedCopiesPerFile + 1;
                qWarning("tarnova: the settings file %s could not be read again; %d copies of it are kept, "
                         "and no more are made until Tarnova starts again",
                         qPrintable(filePath_), unmovedCopiesPerFile);
            }
            return;
        }
        copied = bytes && !replaceFile(kept, *bytes, 0600, LinkAtName::replaced);
        if (copied) {
            ++copiesAtPath;
            ++unmovedCopies_[file];
        }
        if (foundBefore) {
            known->copied = copied;
        } else if (!found.isEmpty()) {
            if (unmovedUnreadable_.size() == unmovedUnreadableRemembered)
                unmovedUnreadable_.removeFirst();
            unmovedUnreadable_.append({found, copied});
        }
    }
    if (moved || copied)
        qWarning("tarnova: the settings file %s could not be read; it is kept as %s", qPrintable(filePath_),
                 qPrintable(kept));
    else if (!foundBefore)
        qWarning("tarnova: the settings file %s could not be read, nor kept aside; it will be replaced",
                 qPrintable(filePath_));
}

UserDefaults::~UserDefaults()
{
    QMutexLocker locker(&mutex_);
    retryIntervalMilliseconds_ = 0;
    if (!writesAtEnd_ || pending_.isEmpty())
        return;
    writeLocked(LockWait::always);
    warnOfUnsavedChangesLocked();
}

void UserDefaults::retrySave()
{
    WriteOutcome outcome;
    {
        QMutexLocker locker(&mutex_);
        if (pending_.isEmpty()) {
            retryTimer_.stop();
            return;
        }
        outcome = writeLocked(LockWait::none);
        if (!saveFailure_)
            retryTimer_.stop();
    }
    announce(outcome);
}

void UserDefaults::saveStandard()
{
    UserDefaults* defaults = standardInstance().get();
    if (!defaults)
        return;
    WriteOutcome outcome;
    {
        QMutexLocker locker(&defaults->mutex_);
        defaults->retryIntervalMilliseconds_ = 0;
        if (!defaults->pending_.isEmpty()) {
            outcome = defaults->writeLocked(LockWait::always);
            defaults->warnOfUnsavedChangesLocked();
        }
    }
    defaults->retryTimer_.stop();
    defaults->announce(outcome);
}

UserDefaults& UserDefaults::standard()
{
    static QMutex creation;
    QMutexLocker locker(&creation);
    auto& instance = standardInstance();
    if (!instance) {
        const QString path = standardPathOverride().isEmpty() ? defaultStandardPath() : standardPathOverride();
        instance = std::make_unique<UserDefaults>(path);
        instance->writesAtEnd_ = false;
        if (QCoreApplication::instance())
            instance->moveToThread(QCoreApplication::instance()->thread());
    }
    return *instance;
}

void UserDefaults::setStandardFilePath(const QString& filePath)
{
    standardPathOverride() = filePath;
    auto& instance = standardInstance();
    if (instance) {
        QMutexLocker locker(&instance->mutex_);
        if (!instance->pending_.isEmpty())
            instance->writeLocked(LockWait::always);
        instance->openLocked(filePath);
        instance->registered_.clear();
    }
}

QVariant UserDefaults::valueLocked(const QString& key) const
{
    const QVariant stored = stored_.value(key);
    if (stored.isValid())
        return stored;
    return registered_.value(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker locker(&mutex_);
    return valueLocked(key);
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker locker(&mutex_);
    return stored_.contains(key);
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::Bool))
        return v.toBool();
    return std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::LongLong) || isType(v, QMetaType::Int) || isType(v, QMetaType::ULongLong)
        || isType(v, QMetaType::UInt))
        return v.toLongLong();
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::Double) || isType(v, QMetaType::Float))
        return v.toDouble();
    if (auto integer = integerValue(key))
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::QString))
        return v.toString();
    return std::nullopt;
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::QDateTime))
        return v.toDateTime().toUTC();
    return std::nullopt;
}

std::optional<QVariantList> UserDefaults::listValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::QVariantList) || isType(v, QMetaType::QStringList))
        return v.toList();
    return std::nullopt;
}

std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString& key) const
{
    const QVariant v = value(key);
    if (isType(v, QMetaType::QVariantMap) || isType(v, QMetaType::QVariantHash))
        return v.toMap();
    return std::nullopt;
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    changeValue(key, value, false);
}

void UserDefaults::remove(const QString& key)
{
    changeValue(key, QVariant(), false);
}

void UserDefaults::setValueAsNewest(const QString& key, const QVariant& value)
{
    changeValue(key, value, true);
}

void UserDefaults::changeValue(const QString& key, const QVariant& value, bool evenIfHeld)
{
    // The counts of changes are the store's own.
    if (key == keyChangesKey())
        return;
    const QVariant stored = value.isValid() ? canonical(value) : QVariant();
    bool changed = false;
    WriteOutcome outcome;
    {
        QMutexLocker locker(&mutex_);
        changed = !isSameValue(stored_.value(key), stored);
        if (!changed && !evenIfHeld)
            return;
        if (stored.isValid())
            stored_.insert(key, stored);
        else
            stored_.remove(key);
        pending_.insert(key);
        // This change is newer than whatever the file holds now.
        fileKeyAtFailure_.remove(key);
        outcome = writeLocked(LockWait::unlessFoundHeld);
    }
    if (changed)
        Q_EMIT valueChanged(key);
    announce(outcome);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker locker(&mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registered_.insert(it.key(), canonical(it.value()));
}

void UserDefaults::sync()
{
    QMutexLocker locker(&mutex_);
    if (!pending_.isEmpty()) {
        const WriteOutcome outcome = writeLocked(LockWait::always);
        locker.unlock();
        announce(outcome);
        return;
    }
    FileContents contents = readSettingsFile(filePath_, fileHeldKeys_.value_or(false));
    status_ = contents.status;
    if (status_ != QSettings::NoError)
        return;
    stored_ = std::move(contents.keys);
    keyChanges_ = std::move(contents.keyChanges);
    fileHeldKeys_ = contents.exists ? std::optional(!stored_.isEmpty()) : std::nullopt;
}

QSettings::Status UserDefaults::status() const
{
    QMutexLocker locker(&mutex_);
    return status_;
}

std::optional<UserDefaults::SaveFailure> UserDefaults::saveFailure() const
{
    QMutexLocker locker(&mutex_);
    return saveFailure_;
}

QString UserDefaults::saveFailureFolder() const
{
    QMutexLocker locker(&mutex_);
    return saveFailureFolder_;
}

void UserDefaults::setLockWait(int milliseconds)
{
    QMutexLocker locker(&mutex_);
    lockWaitMilliseconds_ = milliseconds;
}

void UserDefaults::setRetryInterval(int milliseconds)
{
    QMutexLocker locker(&mutex_);
    retryIntervalMilliseconds_ = milliseconds;
}

} // namespace tarnova
