/*
 * Runs AskpassController::finish against real descriptors and a temporary folder, then checks what
 * is left: the bytes written, the returned status, the emptied password string and the marker
 * file. A test builds a SystemAskpassOutput on a descriptor, gives it to a controller with an
 * optional marker path, calls finish once and only then drains the pipe and lists the folder. A
 * delivered password gives status 0 and no marker. A decline gives status 1 and, where a path was
 * given and its folder exists, an empty marker; a failed write gives status 1 without one.
 */
#include "app/AskpassController.h"
#include "app/AskpassOutput.h"

#include "FileTree.h"
#include "support/UniqueFileDescriptor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// The real output on one end of a pipe, as `sudo` holds the other.
class PipeReader {
public:
    PipeReader()
    {
        int ends[2];
        // O_CLOEXEC keeps a child process from inheriting the writing end, which would hold off
        // the end of file that takeAll() waits for.
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read_.reset(ends[0]);
            write_.reset(ends[1]);
        }
    }
    // Lent, not handed over: takeAll() closes this descriptor, so finish() has to run before it.
    int writeEnd() const { return write_.get(); }
    // Everything written, once the writing end is closed.
    QByteArray takeAll()
    {
        // This process holds a writing end itself; left open, read() would block on the drained
        // pipe instead of returning 0.
        write_.reset();
        QByteArray all;
        char buffer[256];
        ssize_t n;
        // Ends on 0 at end of file and also on -1, so a failed read looks like short output.
        // Longer output arrives in pieces of up to 256 bytes.
        while ((n = ::read(read_.get(), buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    UniqueFileDescriptor read_;
    UniqueFileDescriptor write_;
};

mode_t modeOf(const QString& path)
{
    // lstat describes a link itself, so a marker that is still a link cannot pass for a regular
    // file. Zeroed first, so a path that does not exist gives 0.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

} // namespace

Q_DECLARE_METATYPE(AskpassChoice)

class tst_AskpassController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answer_data();
    void answer();
    void markerReplacesWhatIsThere_data();
    void markerReplacesWhatIsThere();
    void markerInMissingFolder();
    void failedOutputIsNoSuccess();
};

void tst_AskpassController::answer_data()
{
    QTest::addColumn<AskpassChoice>("choice");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withMarker");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("markerWritten");

    QTest::newRow("allow") << AskpassChoice::allow << "hunter2" << true << QByteArray("hunter2\n") << 0 << false;
    // The expected bytes are spelled out: ä is two bytes (c3 a4) and the key symbol four (f0 9f 94
    // 91), so a conversion to a local 8-bit encoding would show.
    QTest::newRow("allow, as UTF-8") << AskpassChoice::allow << QStringLiteral("Pässwörd 🔑 ok") << false
                                     << QByteArray("P\xc3\xa4ssw\xc3\xb6rd \xf0\x9f\x94\x91 ok\n")
                                     << 0 << false;
    QTest::newRow("allow, blanks kept") << AskpassChoice::allow << "  two  words " << false
                                        << QByteArray("  two  words \n") << 0 << false;
    // Allowing with nothing typed counts as a decline: not even the newline is written, and the
    // marker appears if a path was given.
    QTest::newRow("allow, empty") << AskpassChoice::allow << "" << true << QByteArray() << 1 << true;
    QTest::newRow("allow, empty, no marker") << AskpassChoice::allow << "" << false << QByteArray() << 1 << false;
    QTest::newRow("cancel with text typed") << AskpassChoice::cancel << "hunter2" << true << QByteArray() << 1 << true;
    QTest::newRow("cancel, no marker") << AskpassChoice::cancel << "" << false << QByteArray() << 1 << false;
}

void tst_AskpassController::answer()
{
    QFETCH(AskpassChoice, choice);
    QFETCH(QString, password);
    QFETCH(bool, withMarker);
    QFETCH(QByteArray, output);
    QFETCH(int, status);
    QFETCH(bool, markerWritten);

    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("askpass-1.sh.cancelled"));
    PipeReader pipe;
    SystemAskpassOutput sink(pipe.writeEnd());
    AskpassController controller(sink, withMarker ? std::optional<QString>(marker) : std::nullopt);

    QString answer = password;
    // The copy shares its characters with the fetched value; detaching makes it the sole holder of
    // what finish() is to empty.
    answer.detach();
    QCOMPARE(controller.finish(choice, answer), status);

    QCOMPARE(pipe.takeAll(), output);
    // Holds for every row, the cancelled ones included.
    QVERIFY(answer.isEmpty());
    if (markerWritten) {
        QCOMPARE(filesBelow(dir.path()), QStringList{QStringLiteral("askpass-1.sh.cancelled")});
        QCOMPARE(QFileInfo(marker).size(), 0);
        // Compares type and permissions together: a regular file that only its owner can read and
        // write.
        QCOMPARE(modeOf(marker), mode_t(S_IFREG | 0600));
    } else {
        QCOMPARE(filesBelow(dir.path()), QStringList());
    }
}

void tst_AskpassController::markerReplacesWhatIsThere_data()
{
    QTest::addColumn<bool>("link");

    QTest::newRow("a file with content") << false;
    // A link must be replaced, never followed to write somewhere else.
    QTest::newRow("a link to another file") << true;
}

void tst_AskpassController::markerReplacesWhatIsThere()
{
    QFETCH(bool, link);

    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("scripts/askpass-1.sh.cancelled"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    writeFile(elsewhere, "keep me");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("scripts"))));
    if (link) {
        QVERIFY(QFile::link(elsewhere, marker));
    } else {
        writeFile(marker, "old content");
        // Starts at 0604, so the 0600 expected below shows that the old file's permissions are not
        // carried over.
        QVERIFY(QFile::setPermissions(marker, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    PipeReader pipe;
    SystemAskpassOutput sink(pipe.writeEnd());
    AskpassController controller(sink, marker);

    QString empty;
    QCOMPARE(controller.finish(AskpassChoice::cancel, empty), 1);

    QCOMPARE(modeOf(marker), mode_t(S_IFREG | 0600));
    QCOMPARE(QFileInfo(marker).size(), 0);
    QCOMPARE(readFile(elsewhere), QByteArray("keep me"));
    // The full listing also shows that replacing the marker leaves no extra file beside it.
    QCOMPARE(filesBelow(dir.path()),
             (QStringList{QStringLiteral("elsewhere"), QStringLiteral("scripts/askpass-1.sh.cancelled")}));
    QCOMPARE(pipe.takeAll(), QByteArray());
}

void tst_AskpassController::markerInMissingFolder()
{
    QTemporaryDir dir;
    PipeReader pipe;
    SystemAskpassOutput sink(pipe.writeEnd());
    AskpassController controller(sink, dir.filePath(QStringLiteral("gone/askpass-1.sh.cancelled")));

    QString password = QStringLiteral("typed");
    // The folder "gone" is never made. The marker cannot be written there, yet the decline still
    // returns 1 and no file turns up elsewhere in the folder.
    QCOMPARE(controller.finish(AskpassChoice::cancel, password), 1);

    QCOMPARE(filesBelow(dir.path()), QStringList());
    QCOMPARE(pipe.takeAll(), QByteArray());
}

void tst_AskpassController::failedOutputIsNoSuccess()
{
    // A password that never reached sudo is no success, and no decline
    // either: the marker stays away.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("askpass-1.sh.cancelled"));
    // On Linux this device opens normally but fails each write with "no space left", so the error
    // comes only when the password is written.
    UniqueFileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    QVERIFY(full.isValid());
    SystemAskpassOutput sink(full.get());
    AskpassController controller(sink, marker);

    QString password = QStringLiteral("hunter2");
    QCOMPARE(controller.finish(AskpassChoice::allow, password), 1);

    // The password is emptied even though it was not delivered.
    QVERIFY(password.isEmpty());
    QCOMPARE(filesBelow(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(tst_AskpassController)
#include "tst_AskpassController.moc"
