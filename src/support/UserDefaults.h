#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// The user's preferences: a typed key-value store on disk in which a stored
// value keeps its type (Boolean, integer, double, text, date, list,
// dictionary), so that "a stored value that is not a Boolean" can be told
// from a Boolean. Registered defaults answer for keys that hold no value.
// A file that cannot be read counts as empty; before the first change would
// replace it, it is kept beside itself under a dated name
// ("<file>.unreadable-<UTC date and time>"), and a warning names the copy.
class UserDefaults : public QObject {
    Q_OBJECT
public:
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
    void registerDefaults(const QVariantMap& defaults);
    // Writes pending changes to disk.
    void sync();
    // Whether the file could be read (when the store was made) and written
    // (at the last sync): AccessError or FormatError, else NoError.
    QSettings::Status status() const;

Q_SIGNALS:
    void valueChanged(const QString& key);

private:
    QVariant valueLocked(const QString& key) const;
    void openLocked(const QString& filePath);
    void keepUnreadableFileLocked();

    QString filePath_;
    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
    QVariantMap registered_;
    std::function<QDateTime()> clock_;
    // The file could not be read and has not been kept aside yet.
    bool unreadable_ = false;
};

} // namespace tarnova
