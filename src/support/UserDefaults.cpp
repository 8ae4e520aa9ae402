#include "UserDefaults.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnova {
namespace {

// CBOR keeps every value's type exactly: integers stay integers, doubles stay
// doubles, dates stay dates. Text formats such as INI lose that distinction.
bool readCbor(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.isEmpty())
        return true;
    QCborParserError error;
    // The parser bounds its nesting depth, so a file nested past it is
    // refused as unreadable instead of exhausting the stack.
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !root.isMap())
        return false;
    const QCborMap cbor = root.toMap();
    for (auto it = cbor.begin(); it != cbor.end(); ++it)
        map.insert(it.key().toString(), it.value().toVariant());
    return true;
}

bool writeCbor(QIODevice& device, const QSettings::SettingsMap& map)
{
    QCborMap cbor;
    for (auto it = map.begin(); it != map.end(); ++it)
        cbor.insert(it.key(), QCborValue::fromVariant(it.value()));
    return device.write(cbor.toCborValue().toCbor()) >= 0;
}

QSettings::Format cborFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("cbor"), readCbor, writeCbor);
    return format;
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

bool isType(const QVariant& value, QMetaType::Type type)
{
    return value.isValid() && value.metaType().id() == type;
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent, std::function<QDateTime()> clock)
    : QObject(parent), clock_(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); })
{
    openLocked(filePath);
}

void UserDefaults::openLocked(const QString& filePath)
{
    filePath_ = filePath;
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, cborFormat());
    // Read at once: a file that would not parse is known from here on.
    unreadable_ = settings_->status() == QSettings::FormatError;
}

void UserDefaults::keepUnreadableFileLocked()
{
    if (!unreadable_)
        return;
    unreadable_ = false;
    // The next write replaces the file with the keys set since the start;
    // whatever the user could still recover from it stays beside it.
    const QString base = filePath_ + QStringLiteral(".unreadable-")
        + clock_().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    QString kept = base;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = base + u'-' + QString::number(n);
    const bool moved = QFile::rename(filePath_, kept);
    // Once the file is out of the way the store starts afresh, its read failure behind it.
    if (moved)
        settings_ = std::make_unique<QSettings>(filePath_, cborFormat());
    if (moved || QFile::copy(filePath_, kept))
        qWarning("tarnova: the settings file %s could not be read; it is kept as %s", qPrintable(filePath_),
                 qPrintable(kept));
    else
        qWarning("tarnova: the settings file %s could not be read, nor kept aside; it will be replaced",
                 qPrintable(filePath_));
}

UserDefaults::~UserDefaults()
{
    settings_->sync();
}

UserDefaults& UserDefaults::standard()
{
    static QMutex creation;
    QMutexLocker locker(&creation);
    auto& instance = standardInstance();
    if (!instance) {
        const QString path = standardPathOverride().isEmpty() ? defaultStandardPath() : standardPathOverride();
        instance = std::make_unique<UserDefaults>(path);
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
        instance->settings_->sync();
        instance->openLocked(filePath);
        instance->registered_.clear();
    }
}

QVariant UserDefaults::valueLocked(const QString& key) const
{
    const QVariant stored = settings_->value(key);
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
    return settings_->contains(key);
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
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant stored = canonical(value);
    {
        QMutexLocker locker(&mutex_);
        const QVariant old = settings_->value(key);
        if (old.isValid() && old.metaType() == stored.metaType() && old == stored)
            return;
        keepUnreadableFileLocked();
        settings_->setValue(key, stored);
    }
    Q_EMIT valueChanged(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker locker(&mutex_);
        if (!settings_->contains(key))
            return;
        keepUnreadableFileLocked();
        settings_->remove(key);
    }
    Q_EMIT valueChanged(key);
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
    settings_->sync();
}

QSettings::Status UserDefaults::status() const
{
    QMutexLocker locker(&mutex_);
    return settings_->status();
}

} // namespace tarnova
