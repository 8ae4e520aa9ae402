// Tarnova as a desktop meets it once installed: the install tree staged
// under a temporary DESTDIR the way packagers stage it, its desktop entry
// and metainfo checked by the desktop's own validators, the run paths of
// every ELF file built and installed read, and the installed
// program started in a real X server, where its window must carry the
// class the entry names and an icon.

#include "FileTree.h"
#include "ProgramHarness.h"
#include "ProgramUnderTest.h"
#include "XDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <optional>

using namespace tarnova::test;

namespace {

const QString prefix = QStringLiteral("/usr");
const QString applicationId = QStringLiteral("io.github.tarnova.Tarnova");

struct Run {
    int exitCode = -1;
    QByteArray output;
};

Run runTool(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, process.readAll()};
    return {process.exitCode(), process.readAll()};
}

// The keys of the "Desktop Entry" group.
QHash<QString, QString> desktopEntryKeys(const QByteArray& contents)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); inGroup && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The text of the first element of each name in the metainfo, by its
// name; with "@type" after the name, that element's type attribute.
QHash<QString, QString> metainfoTexts(const QByteArray& contents)
{
    QHash<QString, QString> texts;
    QSet<QString> seen;
    QXmlStreamReader reader(contents);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        if (seen.contains(name))
            continue;
        seen.insert(name);
        texts.insert(name + QStringLiteral("@type"), reader.attributes().value(QStringLiteral("type")).toString());
        if (name == u"id" || name == u"launchable" || name == u"binary")
            texts.insert(name, reader.readElementText());
    }
    texts.insert(QStringLiteral("error"), reader.errorString());
    return texts;
}

// The elements of an ELF file's run paths (DT_RPATH and DT_RUNPATH), empty
// ones kept; nothing when the file is no 64-bit ELF file with sections.
std::optional<QStringList> runPathElements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(sizeof(Elf64_Ehdr)))
        return std::nullopt;
    const uchar* const data = file.map(0, file.size());
    if (!data)
        return std::nullopt;
    const quint64 size = quint64(file.size());
    // Copies out a record at an offset the file vouches for, when it lies inside the file.
    const auto at = [&]<typename Record>(Record& record, quint64 offset) {
        if (offset > size || size - offset < sizeof(Record))
            return false;
        std::memcpy(&record, data + offset, sizeof(Record));
        return true;
    };
    Elf64_Ehdr header;
    if (!at(header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    QStringList elements;
    for (quint64 index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr dynamic;
        Elf64_Shdr strings;
        if (!at(dynamic, header.e_shoff + index * header.e_shentsize))
            return std::nullopt;
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        if (!at(strings, header.e_shoff + quint64(dynamic.sh_link) * header.e_shentsize))
            return std::nullopt;
        for (quint64 offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.sh_size; offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!at(entry, dynamic.sh_offset + offset) || entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_RPATH && entry.d_tag != DT_RUNPATH)
                continue;
            const quint64 start = strings.sh_offset + entry.d_un.d_val;
            const quint64 end = std::min<quint64>(size, strings.sh_offset + strings.sh_size);
            if (start >= end)
                return std::nullopt;
            const auto* text = reinterpret_cast<const char*>(data + start);
            elements += QString::fromUtf8(text, qstrnlen(text, end - start)).split(u':');
        }
    }
    return elements;
}

// The loader takes an empty element, "." or any other relative one from the
// current folder, which anyone may have chosen.
bool searchesFromCurrentFolder(const QString& element)
{
    if (element.startsWith(u'/'))
        return false;
    for (const QString& origin : {QStringLiteral("$ORIGIN"), QStringLiteral("${ORIGIN}")})
        if (element == origin || element.startsWith(origin + u'/'))
            return false;
    return true;
}

bool isElfFile(const QString& path)
{
    QFile file(path);
    return !QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly) && file.read(SELFMAG) == QByteArray(ELFMAG);
}

// Every ELF file below the folder, by its path: found by looking, so that
// none that a build step or an install rule adds is passed over.
QStringList elfFilesBelow(const QString& folder)
{
    QStringList files;
    for (const QString& file : filesBelow(folder))
        if (const QString path = QDir(folder).filePath(file); isElfFile(path))
            files.append(path);
    return files;
}

} // namespace

class tst_DesktopInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installsTheExpectedFiles();
    void desktopEntryValidates();
    void metainfoValidates();
    void entriesNameWhatIsInstalled();
    void noProgramSearchesTheCurrentFolder_data();
    void noProgramSearchesTheCurrentFolder();
    void installedProgramShowsItsWindowWithIcon();

private:
    QString installed(const QString& path) const { return staging_.path() + prefix + QLatin1Char('/') + path; }
    QString desktopEntry() const { return installed(QStringLiteral("share/applications/") + applicationId + QStringLiteral(".desktop")); }
    QString metainfo() const { return installed(QStringLiteral("share/metainfo/") + applicationId + QStringLiteral(".metainfo.xml")); }

    QTemporaryDir staging_;
};

void tst_DesktopInstallation::initTestCase()
{
    QVERIFY(staging_.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), staging_.path());
    const Run install = runTool(QStringLiteral(TARNOVA_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(TARNOVA_BUILD_FOLDER),
                                 QStringLiteral("--prefix"), prefix},
                                environment);
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

void tst_DesktopInstallation::installsTheExpectedFiles()
{
    QStringList expected = {
        "usr/bin/tarnova",
        "usr/libexec/tarnova/tarnova-drain",
        "usr/share/applications/io.github.tarnova.Tarnova.desktop",
        "usr/share/metainfo/io.github.tarnova.Tarnova.metainfo.xml",
        "usr/share/icons/hicolor/scalable/apps/io.github.tarnova.Tarnova.svg",
        "usr/share/doc/tarnova/OFL-Baloo2.txt",
        "usr/share/doc/tarnova/OFL-JetBrainsMono.txt",
        "usr/share/doc/tarnova/OFL-Nunito.txt",
        "usr/share/doc/tarnova/LICENSE-tabler-icons.txt",
    };
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        expected.append(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/io.github.tarnova.Tarnova.png").arg(side));
    for (const QString& library : QStringLiteral(TARNOVA_INSTALLED_LIBRARIES).split(u':', Qt::SkipEmptyParts))
        expected.append(QStringLiteral("usr/") + library);
    expected.sort();
    QCOMPARE(filesBelow(staging_.path()), expected);
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/tarnova"))).isExecutable());
}

void tst_DesktopInstallation::desktopEntryValidates()
{
    const Run validation = runTool(QStringLiteral("desktop-file-validate"), {desktopEntry()});
    QVERIFY2(validation.exitCode == 0, validation.output.constData());
    // Hints and warnings come with a zero status; a clean entry has none.
    QCOMPARE(validation.output, QByteArray());
}

void tst_DesktopInstallation::metainfoValidates()
{
    const Run validation = runTool(QStringLiteral("appstreamcli"),
                                   {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo()});
    QVERIFY2(validation.exitCode == 0, validation.output.constData());
    // Errors, warnings and infos; the pedantic notes are left out without "--pedantic".
    for (const QByteArray& line : validation.output.split('\n'))
        QVERIFY2(!line.startsWith("E:") && !line.startsWith("W:") && !line.startsWith("I:"), line.constData());
}

void tst_DesktopInstallation::entriesNameWhatIsInstalled()
{
    const QHash<QString, QString> entry = desktopEntryKeys(readFile(desktopEntry()));
    for (const char* key : {"Name", "GenericName", "Comment", "Categories", "StartupWMClass"})
        QVERIFY2(!entry.value(QString::fromLatin1(key)).isEmpty(), key);
    // Started by name from the installed bin folder, showing the installed icon.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("tarnova"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), applicationId);
    QVERIFY(QFile::exists(installed(QStringLiteral("share/icons/hicolor/48x48/apps/") + applicationId + QStringLiteral(".png"))));

    const QHash<QString, QString> metainfoText = metainfoTexts(readFile(metainfo()));
    QCOMPARE(metainfoText.value(QStringLiteral("error")), QString());
    QCOMPARE(metainfoText.value(QStringLiteral("component@type")), QStringLiteral("desktop-application"));
    QCOMPARE(metainfoText.value(QStringLiteral("id")), applicationId);
    QCOMPARE(metainfoText.value(QStringLiteral("launchable@type")), QStringLiteral("desktop-id"));
    QCOMPARE(metainfoText.value(QStringLiteral("launchable")), QFileInfo(desktopEntry()).fileName());
    QCOMPARE(metainfoText.value(QStringLiteral("binary")), QStringLiteral("tarnova"));
}

void tst_DesktopInstallation::noProgramSearchesTheCurrentFolder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("program");
    QTest::newRow("built") << elfFilesBelow(QStringLiteral(TARNOVA_BUILD_FOLDER))
                           << QStringLiteral(TARNOVA_BUILT_PROGRAM);
    QTest::newRow("installed") << elfFilesBelow(staging_.path()) << installed(QStringLiteral("bin/tarnova"));
}

void tst_DesktopInstallation::noProgramSearchesTheCurrentFolder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, program);
    QVERIFY(files.contains(program));
    for (const QString& file : files) {
        const std::optional<QStringList> elements = runPathElements(file);
        QVERIFY2(elements, qPrintable(file));
        for (const QString& element : *elements)
            QVERIFY2(!searchesFromCurrentFolder(element),
                     qPrintable(QStringLiteral("%1 searches \"%2\" in its run path %3")
                                    .arg(file, element, elements->join(u':'))));
    }
}

void tst_DesktopInstallation::installedProgramShowsItsWindowWithIcon()
{
    const QString executable = installed(QStringLiteral("bin/tarnova"));
    ProgramHarness harness(executable);
    QVERIFY2(harness.error().isEmpty(), qPrintable(harness.error()));
    const XvfbServer& server = harness.server();
    QTemporaryDir root;
    QVERIFY(root.isValid());

    ProgramUnderTest program(harness, root.path());
    const QString started = program.startWithSettings(harness.catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString window = program.mainWindow();

    // WM_CLASS holds the instance and the class name, each ended by a zero;
    // the desktop matches the class against StartupWMClass.
    const std::optional<QByteArray> windowClass = windowProperty(server.display(), window.toUInt(), "WM_CLASS");
    QVERIFY(windowClass);
    const QList<QByteArray> names = windowClass->split('\0');
    QVERIFY2(names.size() >= 2, windowClass->constData());
    const QHash<QString, QString> entry = desktopEntryKeys(readFile(desktopEntry()));
    QCOMPARE(QString::fromUtf8(names.at(1)), entry.value(QStringLiteral("StartupWMClass")));

    // _NET_WM_ICON: width, height and that many pixels, for each size given.
    // The application's icon is set before its first window, which has it as it shows.
    const std::optional<QByteArray> icon = windowProperty(server.display(), window.toUInt(), "_NET_WM_ICON");
    QVERIFY(icon);
    QList<QSize> sizes;
    for (qsizetype offset = 0; offset + 8 <= icon->size();) {
        quint32 header[2];
        std::memcpy(header, icon->constData() + offset, sizeof header);
        sizes.append(QSize(int(header[0]), int(header[1])));
        offset += 8 + qsizetype(header[0]) * header[1] * 4;
        QVERIFY(offset <= icon->size());
    }
    QVERIFY2(sizes.contains(QSize(512, 512)) && sizes.contains(QSize(16, 16)),
             qPrintable(QStringLiteral("icon sizes: %1").arg(sizes.size())));

    QVERIFY(requestWindowClose(server.display(), window.toUInt()));
    QCOMPARE(program.finish(), 0);
}

QTEST_GUILESS_MAIN(tst_DesktopInstallation)
#include "tst_DesktopInstallation.moc"
