#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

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

} // namespace tarnova::test
