#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>

namespace tarnova {

// The user's preferences: a typed key-value store on disk in which a stored
// value keeps its type (Boolean, integer, double, text, date, list,
// dictionary), so that "a stored value that is not a Boolean" can be told
// from a Boolean. Registered defaults answer for keys that hold no value.
// Each change is written at once, over the file as it is then: keys another
// program wrote meanwhile stay, beside this store's changes. The file is
// reached as replaceFile() reaches it: another user's link in a shared
// folder is neither read nor written through, and counts as a file that
// cannot be read. A file that cannot be read counts as empty at start, and
// changes nothing the store holds later; before a change would replace it,
// it is kept beside itself under a dated name
// ("<file>.unreadable-<UTC date and time>"), a warning names the copy, and
// the file written holds every key the store holds. One that cannot be
// moved there is copied, once for each contents it is found with, and only
// so many times a run for each file and for each path. A file that is no
// regular file (a pipe, a device) counts as unreadable and is never opened
// for more than a look.
// A change that cannot be written stays in the store, and goes to the file
// with the next write that succeeds: a later change, a retry the store makes
// by itself (see setRetryInterval), or at the latest when the store ends
// (for the process-wide store, see saveStandard); one still unwritten then
// is named on standard error. Where another program changed the key in the
// file after this store's change failed, even to the value it held, theirs
// is the newer change: the store takes it, and writes nothing of its own
// for that key. The file tells such a change by a count of changes per key
// that every write raises for the keys it changes (the largest count
// starts again at 1), kept beside the settings under the store's own key
// "tarnova.keyChanges".
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // Why the last write of the file failed.
    enum class SaveFailure {
        // No room is left on the disk.
        diskFull,
        // The folder may not be written, or is not there.
        notWritable,
        // Another program held the file for longer than a write waits.
        busy,
        other,
        // The settings file itself may not be written: it is read-only.
        fileNotWritable,
        // The settings file is a mount point of its own, which no other file
        // can replace.
        mountedFile,
    };
    Q_ENUM(SaveFailure)

    // clock dates a kept unreadable file; empty means the current time.
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr,
                          std::function<QDateTime()> clock = {});
    ~UserDefaults() override;

    // The process-wide store. Its file is the application's configuration
    // folder unless setStandardFilePath was called before first use.
    static UserDefaults& standard();
    // Points the process-wide store at another file (tests, first use only;
    // later calls move the store and drop registered defaults).
    static void setStandardFilePath(const QString& filePath);

    QString filePath() const { return filePath_; }

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString& key) const;
    // Whether a value is stored (registered defaults do not count).
    bool contains(const QString& key) const;

    // Typed reads: a value only when the stored (or registered) value has that type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    // Integers count as doubles too, as a stored number does in any plist.
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    std::optional<QVariantList> listValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;

    // Stores a value; an invalid QVariant removes the key. Emits valueChanged
    // only when the stored value really changed.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // As setValue() (an invalid value removes the key), but writes the
    // change even where the store holds that value already, so that the
    // file tells it as the key's newest change: a change the user asks for
    // by name (`--set-default`) is not undone by another program's older
    // one that is still waiting to be written.
    void setValueAsNewest(const QString& key, const QVariant& value);
    // The key under which the file keeps the store's count of changes: no
    // setting, and never set or removed as one.
    static const QString& keyChangesKey();
    void registerDefaults(const QVariantMap& defaults);
    // Reads the file again, and writes the changes a failed write left.
    void sync();
    // How the last read or write of the file went: AccessError when it could
    // not be opened or written, FormatError when it did not parse, else NoError.
    QSettings::Status status() const;
    // Why the last write failed; nothing once a write succeeded.
    std::optional<SaveFailure> saveFailure() const;
    // The folder that stopped the last failed write: the one the settings
    // file lies in as far as its path could be followed, which for a link is
    // the folder the link leads into. Empty once a write succeeded.
    QString saveFailureFolder() const;
    // How long a write waits for another program's write to end; a few
    // seconds by default, since the GUI thread waits with it. While the last
    // write failed for that reason, a change does not wait, nor does a
    // retry; sync(), the store's end and saveStandard() always do.
    void setLockWait(int milliseconds);
    // How often, after a failed write, the store tries again by itself
    // (without waiting for the file's lock) until a write succeeds; the
    // tries run on the store's thread's event loop. 0, the default, makes
    // none, as in a program that has no event loop.
    void setRetryInterval(int milliseconds);

    // Writes what the process-wide store holds unwritten and ends its
    // retries; the program calls it before its application object goes. The
    // store itself ends at static destruction, where Qt no longer reads a
    // CBOR date back as a date: there it writes nothing, so that a
    // `--set-default` that reported a failure writes nothing later either.
    static void saveStandard();

Q_SIGNALS:
    void valueChanged(const QString& key);
    // saveFailure() or saveFailureFolder() changed; may come from any thread
    // that writes.
    void saveFailureChanged();

private:
    QVariant valueLocked(const QString& key) const;
    // Stores `value` (none: removes the key) and writes it; `evenIfHeld`
    // writes it also where the store holds it already.
    void changeValue(const QString& key, const QVariant& value, bool evenIfHeld);
    void openLocked(const QString& filePath);
    enum class LockWait {
        // A change: waits unless the last write found the file held.
        unlessFoundHeld,
        // A last save: waits as a first write does.
        always,
        // A retry.
        none,
    };
    // What a write changed besides the file.
    struct WriteOutcome {
        bool failureChanged = false;
        // Pending keys another program changed since this store's change
        // failed: the store took their value, which differs from its own.
        QStringList taken;
    };
    // Writes the held keys over the file as it is now; see the class comment.
    WriteOutcome writeLocked(LockWait wait);
    // Emits what a write changed; called without the lock.
    void announce(const WriteOutcome& outcome);
    // Says on standard error which changes no write carried; the store
    // writes nothing more.
    void warnOfUnsavedChangesLocked() const;
    // The timer's try: writes the pending changes without waiting.
    void retrySave();
    // Keeps the unreadable file aside: moved, else a copy of `bytes`, what
    // a read of it found (nothing: it could not be read at all). `identity`
    // names the file by device and inode; empty where it could not be told.
    void keepUnreadableFileLocked(const QByteArray& identity, const std::optional<QByteArray>& bytes);

    QString filePath_;
    mutable QMutex mutex_;
    // The keys of the file as last read or written, with the changes since.
    QVariantMap stored_;
    // Keys set or removed here that no write has carried to the file yet.
    QSet<QString> pending_;
    // A key as the file held it.
    struct KeyInFile {
        // Invalid for none.
        QVariant value;
        // How often writes changed it; 0 for never, or by a writer that
        // does not count.
        qint64 changes = 0;
    };
    // For a pending key whose change a write failed to carry: the key in
    // the file then. A file holding another value or count later was
    // changed by another program after this store's change.
    QHash<QString, KeyInFile> fileKeyAtFailure_;
    // The count of changes of each key, as the file held it when last read
    // or written, with this store's writes since.
    QHash<QString, qint64> keyChanges_;
    // The unreadable files that writes found and could not move aside, the
    // latest last and only the last few: a digest of the contents read, or
    // where none could be, the file's device and inode. Each contents is
    // copied once, however often writes find it and whatever they found in
    // between, and told once.
    struct UnreadableFile {
        QByteArray found;
        bool copied = false;
    };
    QList<UnreadableFile> unmovedUnreadable_;
    // The copies made of each such file, by its device and inode (its path
    // where those could not be told): only so many a run, however often its
    // contents change.
    QHash<QByteArray, int> unmovedCopies_;
    // The copies made at each settings path, whichever file was there: only
    // so many a run, however often the file is replaced by a new one. Once
    // either bound stops the copies at a path, its count goes past the
    // bound: that was said, and nothing more is kept from there.
    QHash<QString, int> unmovedCopiesAtPath_;
    // What the file held at the last read or write: nothing when there was
    // none (or it was moved aside), else whether it held any key.
    std::optional<bool> fileHeldKeys_;
    QSettings::Status status_ = QSettings::NoError;
    std::optional<SaveFailure> saveFailure_;
    QString saveFailureFolder_;
    int lockWaitMilliseconds_ = 3000;
    // Started by a failed write, stopped once nothing is left to write. Lives
    // in the store's thread; a write on another thread starts it through the
    // queue.
    QTimer retryTimer_;
    int retryIntervalMilliseconds_ = 0;
    // The process-wide store's end writes nothing; see saveStandard().
    bool writesAtEnd_ = true;
    QVariantMap registered_;
    std::function<QDateTime()> clock_;
};

} // namespace tarnova
