#include "support/FileReplacement.h"

#include "FileTree.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

Q_DECLARE_METATYPE(tarnova::FileReplacementFailure)

class tst_FileReplacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesWhatThePathLeadsTo_data();
    void replacesWhatThePathLeadsTo();
    void aFailureLeavesEverythingAsItWas_data();
    void aFailureLeavesEverythingAsItWas();
};

void tst_FileReplacement::replacesWhatThePathLeadsTo_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("mode");
    QTest::newRow("new file: its mode less the umask") << QString() << QStringLiteral("Brewfile") << 0644;
    QTest::newRow("file: keeps its permissions") << QStringLiteral("file") << QStringLiteral("Brewfile") << 0640;
    QTest::newRow("link: its target is replaced") << QStringLiteral("link") << QStringLiteral("setup/Brewfile") << 0640;
    QTest::newRow("link to nothing yet: its target is made")
        << QStringLiteral("dangling") << QStringLiteral("setup/Brewfile") << 0644;
}

void tst_FileReplacement::replacesWhatThePathLeadsTo()
{
    QFETCH(QString, setup);
    QFETCH(QString, written);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Brewfile"));
    const QString target = dir.filePath(QStringLiteral("setup/Brewfile"));
    QDir(dir.path()).mkpath(QStringLiteral("setup"));
    if (setup == u"file" || setup == u"link") {
        const QString file = setup == u"file" ? path : target;
        writeFile(file, "cask \"earlier\"\n# a note of the user's\n");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    if (setup == u"link" || setup == u"dangling")
        QCOMPARE(::symlink("setup/Brewfile", QFile::encodeName(path).constData()), 0);
    const mode_t mask = ::umask(022);
    const std::optional<FileReplacementFailure> failure = replaceFile(path, "cask \"firefox\"\n");
    ::umask(mask);

    QCOMPARE(failure, std::nullopt);
    QCOMPARE(readFile(dir.filePath(written)), QByteArray("cask \"firefox\"\n"));
    QCOMPARE(permissionsOf(dir.filePath(written)), mode_t(mode));
    QCOMPARE(QFileInfo(path).isSymLink(), !setup.isEmpty() && setup != u"file");
    // Nothing else is left in the folders.
    QStringList expected{written};
    if (QFileInfo(path).isSymLink())
        expected.prepend(QStringLiteral("Brewfile"));
    QCOMPARE(filesBelow(dir.path()), expected);
}

void tst_FileReplacement::aFailureLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FileReplacementFailure>("failure");
    using Step = FileReplacementFailure::Step;
    QTest::newRow("folder is a file") << QStringLiteral("notes.txt/Brewfile")
                                      << FileReplacementFailure{Step::create, ENOTDIR};
    QTest::newRow("folder missing") << QStringLiteral("gone/Brewfile") << FileReplacementFailure{Step::create, ENOENT};
    QTest::newRow("a folder in the way") << QStringLiteral("folder")
                                         << FileReplacementFailure{Step::rename, EISDIR};
    QTest::newRow("links in a loop") << QStringLiteral("loop") << FileReplacementFailure{Step::create, ELOOP};
}

void tst_FileReplacement::aFailureLeavesEverythingAsItWas()
{
    QFETCH(QString, path);
    QFETCH(FileReplacementFailure, failure);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "kept\n");
    writeFile(dir.filePath(QStringLiteral("folder/inside")), "kept too\n");
    QCOMPARE(::symlink("loop", QFile::encodeName(dir.filePath(QStringLiteral("loop"))).constData()), 0);
    const QStringList before = filesBelow(dir.path());

    QCOMPARE(replaceFile(dir.filePath(path), "cask \"firefox\"\n"), failure);
    QCOMPARE(filesBelow(dir.path()), before);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("kept\n"));
}

QTEST_GUILESS_MAIN(tst_FileReplacement)
#include "tst_FileReplacement.moc"
