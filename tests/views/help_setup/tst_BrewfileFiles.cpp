#include "views/help_setup/BrewfileFiles.h"

#include "FileTree.h"

#include "support/Localizable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace tarnova;
using tarnova::test::filesBelow;
using tarnova::test::readFile;
using tarnova::test::writeFile;

namespace {

BrewfileNote emptyImportNote()
{
    return {localized(QStringLiteral("shelfSetup.brewfile.import.empty")), true};
}

// A Brewfile of exactly `size` bytes: one cask line, then a comment.
QByteArray brewfileOfSize(qint64 size)
{
    QByteArray bytes("cask \"firefox\"\n#");
    bytes.append(QByteArray(size - bytes.size() - 1, 'x'));
    bytes.append('\n');
    return bytes;
}

} // namespace

class tst_BrewfileFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void abbreviatesHome_data();
    void abbreviatesHome();
    void exportWritesTheFileAndSaysWhere();
    void failedExportLeavesWhatWasThere_data();
    void failedExportLeavesWhatWasThere();
    void importReadsCheckedText_data();
    void importReadsCheckedText();
    void importedExportGivesItsTokens();
};

void tst_BrewfileFiles::abbreviatesHome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside home") << "/home/ana/Documents/Brewfile" << "/home/ana" << "~/Documents/Brewfile";
    QTest::newRow("home itself") << "/home/ana" << "/home/ana" << "~";
    QTest::newRow("home given with a slash") << "/home/ana/Brewfile" << "/home/ana/" << "~/Brewfile";
    QTest::newRow("a folder sharing the prefix") << "/home/anabel/Brewfile" << "/home/ana" << "/home/anabel/Brewfile";
    QTest::newRow("elsewhere") << "/srv/Brewfile" << "/home/ana" << "/srv/Brewfile";
}

void tst_BrewfileFiles::abbreviatesHome()
{
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QCOMPARE(abbreviatingWithTildeInPath(path, home), expected);
}

void tst_BrewfileFiles::exportWritesTheFileAndSaysWhere()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Brewfile"));
    writeFile(path, "an older, longer Brewfile that the export replaces\n");

    const BrewfileNote note = exportBrewfile(path, {QStringLiteral("zoom"), QStringLiteral("1password")}, home.path());

    QCOMPARE(readFile(path), QByteArray("cask \"1password\"\ncask \"zoom\"\n"));
    QCOMPARE(filesBelow(home.path()), QStringList{QStringLiteral("Brewfile")});
    QCOMPARE(note, (BrewfileNote{LocalizedStringResource::shelfSetupBrewfileExportSaved(QStringLiteral("~/Brewfile"), 2)
                                     .toString(),
                                 false}));

    // Nothing installed: an empty Brewfile, reported with a count of 0.
    QCOMPARE(exportBrewfile(path, {}, home.path()).isFailure, false);
    QCOMPARE(readFile(path), QByteArray());
}

void tst_BrewfileFiles::failedExportLeavesWhatWasThere_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("folder is a file") << QStringLiteral("notAFolder/Brewfile");
    QTest::newRow("target is a folder") << QStringLiteral("Brewfile");
    QTest::newRow("folder not writable") << QStringLiteral("locked/Brewfile");
}

void tst_BrewfileFiles::failedExportLeavesWhatWasThere()
{
    QFETCH(QString, target);
    QTemporaryDir home;
    writeFile(home.filePath(QStringLiteral("notAFolder")), "a file\n");
    writeFile(home.filePath(QStringLiteral("Brewfile/kept")), "kept\n");
    writeFile(home.filePath(QStringLiteral("locked/Brewfile")), "cask \"earlier\"\n");
    const QStringList before = filesBelow(home.path());
    const QString locked = home.filePath(QStringLiteral("locked"));
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(locked, readable);
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, readable | QFileDevice::WriteOwner); });
    if (target.startsWith(u"locked") && ::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");

    const BrewfileNote note = exportBrewfile(home.filePath(target), {QStringLiteral("firefox")}, home.path());

    QCOMPARE(note, (BrewfileNote{localized(QStringLiteral("shelfSetup.brewfile.export.failed")), true}));
    QCOMPARE(filesBelow(home.path()), before);
    QCOMPARE(readFile(home.filePath(QStringLiteral("locked/Brewfile"))), QByteArray("cask \"earlier\"\n"));
}

void tst_BrewfileFiles::importReadsCheckedText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("tokens");
    const QStringList firefox{QStringLiteral("firefox")};
    QTest::newRow("UTF-8") << QByteArray("tap \"homebrew/cask\"\ncask \"caf\xC3\xA9\"\ncask 'firefox'\n") << true
                           << QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("firefox")};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "cask \"firefox\"\n") << true << firefox;
    QTest::newRow("exactly the size limit") << brewfileOfSize(maximumBrewfileSize) << true << firefox;
    QTest::newRow("one byte over the limit") << brewfileOfSize(maximumBrewfileSize + 1) << false << QStringList{};
    QTest::newRow("invalid byte") << QByteArray("cask \"firefox\"\ncask \"\xFF\"\n") << false << QStringList{};
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "c\0a\0s\0k\0", 10) << false << QStringList{};
    QTest::newRow("sequence cut off at the end") << QByteArray("cask \"firefox\"\n# \xC3") << false << QStringList{};
    QTest::newRow("encoded surrogate") << QByteArray("cask \"firefox\"\n# \xED\xA0\x80\n") << false << QStringList{};
    QTest::newRow("empty file") << QByteArray() << true << QStringList{};
    QTest::newRow("no cask line") << QByteArray("brew \"jq\"\nmas \"Things 3\", id: 904280696\n") << true
                                  << QStringList{};
}

void tst_BrewfileFiles::importReadsCheckedText()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QFETCH(QStringList, tokens);
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("setup/Brewfile"));
    writeFile(path, content);

    QCOMPARE(readBrewfileText(path).has_value(), readable);
    if (tokens.isEmpty())
        QCOMPARE(readBrewfileForImport(path, home.path()), (BrewfileImportReading{{}, {}, emptyImportNote()}));
    else
        QCOMPARE(readBrewfileForImport(path, home.path()),
                 (BrewfileImportReading{QStringLiteral("~/setup/Brewfile"), tokens, std::nullopt}));
}

void tst_BrewfileFiles::importedExportGivesItsTokens()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Brewfile"));
    const QStringList installed{QStringLiteral("zoom"), QStringLiteral("homebrew/cask/firefox"),
                                QStringLiteral("1password")};
    QVERIFY(!exportBrewfile(path, installed, home.path()).isFailure);

    const BrewfileImportReading reading = readBrewfileForImport(path, home.path());
    QCOMPARE(reading.tokens, (QStringList{QStringLiteral("1password"), QStringLiteral("homebrew/cask/firefox"),
                                          QStringLiteral("zoom")}));
    QCOMPARE(reading.fileName, QStringLiteral("~/Brewfile"));

    // A path that names nothing, or a folder, reads as holding no casks.
    QCOMPARE(readBrewfileForImport(home.filePath(QStringLiteral("missing")), home.path()).note, emptyImportNote());
    QCOMPARE(readBrewfileForImport(home.path(), home.path()).note, emptyImportNote());
}

QTEST_GUILESS_MAIN(tst_BrewfileFiles)
#include "tst_BrewfileFiles.moc"
