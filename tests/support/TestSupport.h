#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace tarnova::test {

// Absolute path of a file under tests/fixtures.
QString fixturePath(const QString& relativePath);
QByteArray readFixture(const QString& relativePath);

// Points the process-wide user defaults at a fresh file in a temporary
// folder for the life of the object.
class ScopedStandardDefaults {
public:
    ScopedStandardDefaults();
    ~ScopedStandardDefaults();
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Sets or clears an environment variable for the life of the object.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const std::optional<QString>& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

} // namespace tarnova::test
