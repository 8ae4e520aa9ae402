/*
 * Builds a folder with a shell script that plays brew, along with the files it reads. Scripts go
 * through writeScript(), which adds the interpreter line, the folder's path and the execute
 * permission; a failed write ends the test run at once.
 */
#include "FakeBrew.h"

#include "TestSupport.h"

#include <QFile>
#include <QtTest>

namespace tarnova::test {

namespace {

// The folder in single quotes for the shell (it may hold any character).
QByteArray shellQuoted(const QString& text)
{
    QByteArray quoted = text.toLocal8Bit();
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

} // namespace

FakeBrewBuilder::FakeBrewBuilder()
{
    if (!dir_.isValid())
        qFatal("cannot create a folder for the fake brew");
}

QString FakeBrewBuilder::folder() const
{
    return dir_.path();
}

QString FakeBrewBuilder::filePath(const QString& name) const
{
    return dir_.filePath(name);
}

QString FakeBrewBuilder::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString FakeBrewBuilder::writeScript(const QString& name, const QByteArray& body)
{
    // The export precedes the body, so the body can reach its files through FAKE_BREW_DIR from any
    // working directory.
    const QString path = writeFile(name, "#!/bin/sh\nexport FAKE_BREW_DIR=" + shellQuoted(folder()) + "\n" + body);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    return path;
}

QString FakeBrewBuilder::writeReplayingBrew(const QString& fixture, int status)
{
    // The name is fixed, so a second call replaces the output that the first one set up.
    writeFile(QStringLiteral("replay.txt"), readFixture(fixture));
    return writeBrew("cat \"$FAKE_BREW_DIR/replay.txt\"\nexit " + QByteArray::number(status) + "\n");
}

} // namespace tarnova::test
