/*
 * Finds fixture files through an environment variable and lets a test swap the defaults store or
 * an environment variable for the life of an object. A fixture that cannot be opened ends the
 * process instead of returning empty data.
 */
#include "TestSupport.h"

#include "support/UserDefaults.h"

#include <QFile>
#include <QtTest>

namespace tarnova::test {

QString fixturePath(const QString& relativePath)
{
    const QByteArray root = qgetenv("TARNOVA_TEST_FIXTURES");
    // The separator is added here: root "/t/fixtures" and "a.json" give "/t/fixtures/a.json".
    return QString::fromLocal8Bit(root) + QLatin1Char('/') + relativePath;
}

QByteArray readFixture(const QString& relativePath)
{
    QFile file(fixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relativePath));
    return file.readAll();
}

// The folder is made in the initialiser because path() in the body already needs it.
ScopedStandardDefaults::ScopedStandardDefaults() : dir_(std::make_unique<QTemporaryDir>())
{
    UserDefaults::setStandardFilePath(path());
}

ScopedStandardDefaults::~ScopedStandardDefaults()
{
    // Never fall back to the user's real store: park it in a folder that
    // lives as long as the test process.
    static QTemporaryDir parking;
    // Runs before dir_ is destroyed, so the store is pointed elsewhere while the old folder still
    // exists.
    UserDefaults::setStandardFilePath(parking.filePath(QStringLiteral("defaults.cbor")));
}

QString ScopedStandardDefaults::path() const
{
    return dir_->filePath(QStringLiteral("defaults.cbor"));
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const std::optional<QString>& value)
    : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
{
    if (value)
        qputenv(name, value->toUtf8());
    else
        qunsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (saved_)
        qputenv(name_, *saved_);
    else
        qunsetenv(name_);
}

} // namespace tarnova::test
