// The shelf-setup page's decisions over the fixture's machine: export and
// import with their notes, the import sheet's life, the adopt-ignore lists
// and the relative dates they show.

#include "ShelfSetupFixture.h"
#include "FileTree.h"
#include "SpecialFile.h"
#include "TaskWaiting.h"

#include "support/CrashReporter.h"
#include "views/help_setup/AdoptIgnoreModel.h"
#include "maintenance/MaintenanceTexts.h"
#include "maintenance/RelativeDateRefresh.h"
#include "views/help_setup/ShelfSetupModel.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Reads the token of each row and keeps the row order. A row without a token gives an empty
// string, so it still shows in a comparison.
QStringList tokensOf(const QVariantList& rows)
{
    QStringList tokens;
    for (const QVariant& row : rows)
        tokens.append(row.toMap().value(QStringLiteral("token")).toString());
    return tokens;
}

// Holds the one thread that background work may use, so that work started
// meanwhile waits for release().
class BackgroundHold {
public:
    // Limits the pool to one thread and occupies it. Waiting on started_ makes the constructor
    // return only when the blocking task is really running, so work started afterwards has to
    // queue behind it.
    BackgroundHold()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        threads_ = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        pool->start([this] {
            started_.release();
            held_.acquire();
        });
        started_.acquire();
    }
    // Releases before restoring the thread count, so a test that leaves early on a failed check
    // does not leave the pool's thread blocked for good.
    ~BackgroundHold()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(threads_);
    }
    void release()
    {
        // The exchange lets only the first call release the semaphore, so an explicit release()
        // followed by the destructor frees the thread once.
        if (std::exchange(holding_, false))
            held_.release();
    }

private:
    QSemaphore started_;
    QSemaphore held_;
    int threads_ = 0;
    bool holding_ = true;
};

// The seven casks present on the fixture's machine, sorted by token and one to a line. It is
// compared byte for byte with what an export writes.
const QString everyPresentApp = QStringLiteral("cask \"docker\"\ncask \"google-chrome\"\ncask \"iterm2\"\n"
                                               "cask \"slack\"\ncask \"spotify\"\ncask \"visual-studio-code\"\n"
                                               "cask \"zoom\"\n");

} // namespace

// The tests await the calls that return a task, namely exportFile, importFile and confirmReplace,
// and look at the page afterwards. The plain calls exportChosen, importChosen, replaceConfirmed
// and replaceDeclined are made without waiting. Each test builds its own fixture and models, so no
// state passes from one to the next apart from process-wide things such as the default locale and
// the crash reporter.
class tst_ShelfSetupModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void exportWritesEveryAppOnThisMachine();
    void exportThatCannotBeWritten();
    void exportOverAFileAsksFirst_data();
    void exportOverAFileAsksFirst();
    void exportNamesTheCasksItLeavesOut();
    void exportTakesEveryAddressTheDialogGives_data();
    void exportTakesEveryAddressTheDialogGives();
    void exportNeverReplacesWhatIsNotAFile_data();
    void exportNeverReplacesWhatIsNotAFile();
    void exportWhileOneIsWritingIsTurnedAway();
    void exportedFileImportsAsNothingNew();
    void importWithoutCasks_data();
    void importWithoutCasks();
    void importPresentsTheSheetAndClearsTheNote();
    void importOfWhatIsNotAFileNeverStallsTheWindow_data();
    void importOfWhatIsNotAFileNeverStallsTheWindow();
    void cancelledDialogChangesNothing();
    void dialogsPauseHangTracking();
    void descriptionFollowsTheMachine();

    void ignoredAppsNewestFirst();
    void restoreAndIgnore();
    void ignoringTheLastAdoptableAppEmptiesThePicker();
    void ignoredWhenAgesWithoutMakingTheRowsAgain();

    void relativeDate_data();
    void relativeDate();
};

void tst_ShelfSetupModel::initTestCase()
{
    // Texts such as "Ignored 3 days ago" are compared word for word, so they must not depend on
    // the locale of the computer running the tests.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_ShelfSetupModel::exportWritesEveryAppOnThisMachine()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    QSignalSpy notes(&page, &ShelfSetupModel::notesChanged);
    QSignalSpy questions(&page, &ShelfSetupModel::replaceQuestionChanged);

    waitForTask(page.exportFile(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"))));

    // Homebrew's, those placed by hand (ignored or not) and the package installer's, sorted.
    QCOMPARE(QString::fromUtf8(readFile(fixture.homePath() + QStringLiteral("/Brewfile"))), everyPresentApp);
    // The home folder is shortened to "~" in the note, and false marks it as a success rather than
    // a failure.
    QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("Saved 7 casks to “~/Brewfile”."), false}));
    QCOMPARE(page.exportLeftOut(), QString());
    QCOMPARE(page.importNoteValue(), std::nullopt);
    // The spy covers the export and the import note together, so exactly one change is reported
    // for the whole export.
    QCOMPARE(notes.size(), 1);
    // Nothing was there to replace: no question.
    QCOMPARE(questions.size(), 0);
    QVERIFY(!page.asksToReplace());
}

void tst_ShelfSetupModel::exportThatCannotBeWritten()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QUrl saved = QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"));
    waitForTask(page.exportFile(saved));
    // Kept to show at the end that a failed export elsewhere leaves the earlier Brewfile
    // untouched.
    const QByteArray written = readFile(saved.toLocalFile());
    // A folder that is a file: no one, not even the superuser, writes below it.
    fixture.writeHomeFile(QStringLiteral("notAFolder"), QStringLiteral("a file\n"));

    waitForTask(page.exportFile(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/notAFolder/Brewfile"))));

    // The failure takes the place of the success note from the first export; the two are not shown
    // side by side.
    QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("The Brewfile couldn't be saved."), true}));
    QVERIFY(page.exportNoteIsFailure());
    QCOMPARE(readFile(saved.toLocalFile()), written);
}

void tst_ShelfSetupModel::exportOverAFileAsksFirst_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Replace") << true;
}

void tst_ShelfSetupModel::exportOverAFileAsksFirst()
{
    QFETCH(bool, replace);
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    // What `brew bundle dump` keeps in ~/Brewfile.
    const QByteArray usersBrewfile("tap \"homebrew/bundle\"\nbrew \"git\"\nbrew \"jq\"\ncask \"iterm2\"\n"
                                   "mas \"Things 3\", id: 904280696\n");
    // The file exists before the export and holds entries that an export of casks could not
    // recreate, so overwriting it without asking would lose them.
    const QUrl file = fixture.writeHomeFile(QStringLiteral("Brewfile"), QString::fromUtf8(usersBrewfile));
    QSignalSpy notes(&page, &ShelfSetupModel::notesChanged);
    QSignalSpy questions(&page, &ShelfSetupModel::replaceQuestionChanged);

    waitForTask(page.exportFile(file));

    QVERIFY(page.asksToReplace());
    QCOMPARE(page.replaceQuestion(), QStringLiteral("\u201CBrewfile\u201D already exists. Do you want to replace it?"));
    QCOMPARE(questions.size(), 1);
    // exportFile has finished, yet it has only raised the question: the file is unchanged and
    // there is no note until an answer comes.
    QCOMPARE(readFile(file.toLocalFile()), usersBrewfile);
    QCOMPARE(notes.size(), 0);

    if (replace)
        waitForTask(page.confirmReplace());
    else
        page.replaceDeclined();

    QVERIFY(!page.asksToReplace());
    QCOMPARE(page.replaceQuestion(), QString());
    // One signal when the question appeared and one when it was answered, whichever the answer.
    QCOMPARE(questions.size(), 2);
    if (replace) {
        QCOMPARE(QString::fromUtf8(readFile(file.toLocalFile())), everyPresentApp);
        QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("Saved 7 casks to “~/Brewfile”."), false}));
        QCOMPARE(notes.size(), 1);
    } else {
        QCOMPARE(readFile(file.toLocalFile()), usersBrewfile);
        // Declining is not a failure, so no note appears at all.
        QCOMPARE(page.exportNoteValue(), std::nullopt);
        QCOMPARE(notes.size(), 0);
    }
    // Brewfile is the sole file left after either answer, so no temporary or backup copy stays
    // beside it.
    QCOMPARE(filesBelow(fixture.homePath()), QStringList{QStringLiteral("Brewfile")});

    // An answer with no question pending does nothing.
    page.replaceConfirmed();
    // Both calls are harmless without a pending question: the counts below stay where the first
    // answer left them, so a late or repeated answer cannot write the file again.
    page.replaceDeclined();
    QCOMPARE(questions.size(), 2);
    QCOMPARE(notes.size(), replace ? 1 : 0);
}

void tst_ShelfSetupModel::exportNamesTheCasksItLeavesOut()
{
    ShelfSetupFixture fixture;
    // A mirror serves the catalogue; these arrive as installed by a package.
    fixture.addInstalledCasks({QStringLiteral("evil\"\nsystem \"touch pwned\"\n#"), QStringLiteral("..")});
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    // Seven ordinary casks and the two odd ones. The tokens still include names that cannot be
    // exported; they are dropped when the file is written.
    QCOMPARE(page.exportTokens().size(), 9);

    waitForTask(page.exportFile(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"))));

    // A Brewfile is Ruby, so a quote and a line break inside a token would turn the rest of it
    // into a statement of its own. Such names are left out entirely, not escaped.
    QCOMPARE(QString::fromUtf8(readFile(fixture.homePath() + QStringLiteral("/Brewfile"))), everyPresentApp);
    QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("Saved 7 casks to “~/Brewfile”."), false}));
    // The names left out are quoted back to the user with each line break drawn as U+23CE, so a
    // token with several lines stays on one line of the message.
    QCOMPARE(page.exportLeftOut(),
             QStringLiteral("2 casks weren't exported because their names aren't valid cask names: "
                            "\u201Cevil\"\u23CEsystem \"touch pwned\"\u23CE#\u201D, \u201C..\u201D."));

    // A later export that fails says nothing of what it would have left out.
    fixture.writeHomeFile(QStringLiteral("notAFolder"), QStringLiteral("a file\n"));
    waitForTask(page.exportFile(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/notAFolder/Brewfile"))));
    QVERIFY(page.exportNoteIsFailure());
    // The text belongs to the latest export, so the failed one clears what the successful one had
    // reported.
    QCOMPARE(page.exportLeftOut(), QString());
}

void tst_ShelfSetupModel::exportTakesEveryAddressTheDialogGives_data()
{
    // HOME stands for the fixture's home folder, which is known only once the fixture exists; the
    // test puts the real path in.
    QTest::addColumn<QString>("address");
    // The file written below the home folder; none when the address is refused.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("note");
    QTest::newRow("the offered file") << QStringLiteral("file://HOME/Brewfile") << QStringLiteral("Brewfile")
                                      << QStringLiteral("Saved 7 casks to “~/Brewfile”.");
    // What Qt's dialog makes of a name typed into its field.
    QTest::newRow("a typed name: a path without a scheme")
        << QStringLiteral("HOME/Casks") << QStringLiteral("Casks") << QStringLiteral("Saved 7 casks to “~/Casks”.");
    // A percent sign starts an escape in a URL, but here it ends the name. The file must come out
    // with the name as typed, neither decoded nor escaped.
    QTest::newRow("a typed name with a space and a percent sign")
        << QStringLiteral("HOME/my casks 100%") << QStringLiteral("my casks 100%")
        << QStringLiteral("Saved 7 casks to “~/my casks 100%”.");
    // QUrl takes "?v=2" for a query and "#3" for a fragment, which leaves just "casks" as the
    // path. The export has to put the parts together again, or it would write to a different file
    // than the one typed.
    QTest::newRow("a typed name with a number sign and a question mark")
        << QStringLiteral("HOME/casks?v=2#3") << QStringLiteral("casks?v=2#3")
        << QStringLiteral("Saved 7 casks to “~/casks?v=2#3”.");
    QTest::newRow("a relative path") << QStringLiteral("Casks") << QString()
                                     << QStringLiteral("The Brewfile wasn't saved because \u201CCasks\u201D doesn't "
                                                       "name a place on this computer.");
    QTest::newRow("a web address") << QStringLiteral("http://127.0.0.1:9/Brewfile") << QString()
                                   << QStringLiteral("The Brewfile wasn't saved because \u201Chttp://127.0.0.1:9/Brewfile"
                                                     "\u201D doesn't name a place on this computer.");
    // The scheme is file, but the address has a host, so it names a file on another computer and
    // is refused like the web address.
    QTest::newRow("another computer's file") << QStringLiteral("file://server/Brewfile") << QString()
                                             << QStringLiteral("The Brewfile wasn't saved because \u201Cfile://server/"
                                                               "Brewfile\u201D doesn't name a place on this computer.");
}

void tst_ShelfSetupModel::exportTakesEveryAddressTheDialogGives()
{
    QFETCH(QString, address);
    QFETCH(QString, written);
    QFETCH(QString, note);
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QString chosen = address.replace(QStringLiteral("HOME"), fixture.homePath());
    QSignalSpy notes(&page, &ShelfSetupModel::notesChanged);

    waitForTask(page.exportFile(QUrl(chosen)));

    // An empty written column doubles as the sign of a refusal, so it also gives the failure flag
    // of the expected note.
    QCOMPARE(page.exportNoteValue(), (BrewfileNote{note, written.isEmpty()}));
    QCOMPARE(notes.size(), 1);
    // The whole home folder is listed, so a file written under a mangled name is noticed as well
    // as a missing one.
    QCOMPARE(filesBelow(fixture.homePath()), written.isEmpty() ? QStringList() : QStringList{written});
    if (!written.isEmpty())
        QCOMPARE(QString::fromUtf8(readFile(fixture.homePath() + u'/' + written)), everyPresentApp);
    QVERIFY(!page.exporting());
}

void tst_ShelfSetupModel::exportNeverReplacesWhatIsNotAFile_data()
{
    test::addSpecialFileRows();
}

void tst_ShelfSetupModel::exportNeverReplacesWhatIsNotAFile()
{
    QFETCH(SpecialFileKind, kind);
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QString path = fixture.homePath() + QStringLiteral("/Brewfile");
    SpecialFile special(kind, path);
    // Recorded before the export so that the comparison at the end can tell whether the node was
    // replaced or altered.
    const auto before = nodeAt(path);
    QSignalSpy questions(&page, &ShelfSetupModel::replaceQuestionChanged);

    waitForTask(page.exportFile(QUrl::fromLocalFile(path)));

    // Refused before any question: replacing would throw the node away.
    QCOMPARE(questions.size(), 0);
    QCOMPARE(page.exportNoteValue(),
             (BrewfileNote{QStringLiteral("\u201C~/Brewfile\u201D wasn't replaced because it isn't a file: a Brewfile "
                                          "can't be saved over a folder, a pipe, a socket or a device."),
                           true}));
    QCOMPARE(nodeAt(path), before);
    // A refusal must also end the exporting state, or later exports would be turned away.
    QVERIFY(!page.exporting());
}

void tst_ShelfSetupModel::exportWhileOneIsWritingIsTurnedAway()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QByteArray usersBrewfile("brew \"git\"\n");
    const QUrl first = fixture.writeHomeFile(QStringLiteral("Brewfile"), QString::fromUtf8(usersBrewfile));
    const QUrl second = QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Other"));
    QSignalSpy notes(&page, &ShelfSetupModel::notesChanged);
    QSignalSpy questions(&page, &ShelfSetupModel::replaceQuestionChanged);
    waitForTask(page.exportFile(first));
    QVERIFY(page.asksToReplace());
    // An export counts as under way from the moment it asks, not just while it writes.
    QVERIFY(page.exporting());

    // Asked, and then while the answer writes: a second export does nothing.
    waitForTask(page.exportFile(second));
    // Still one question: the call finished without replacing the pending question by one about
    // the second file.
    QCOMPARE(questions.size(), 1);
    BackgroundHold hold;
    // The coroutine starts running when it is called and stops where it needs the background
    // thread, which is held. The write is thereby pending for the checks that follow.
    QCoro::Task<> writing = page.confirmReplace();
    QVERIFY(page.exporting());
    // This has to finish without background work, since the pool's single thread is blocked. If it
    // queued a write instead, it could not complete while the hold lasts.
    waitForTask(page.exportFile(second));
    QCOMPARE(readFile(first.toLocalFile()), usersBrewfile);
    QCOMPARE(notes.size(), 0);

    // The thread must be freed before the wait below, because the pending write cannot run until
    // then.
    hold.release();
    waitForTask(std::move(writing));
    QCOMPARE(QString::fromUtf8(readFile(first.toLocalFile())), everyPresentApp);
    // "Other" is absent: both attempts to export to it were dropped, not queued for later.
    QCOMPARE(filesBelow(fixture.homePath()), QStringList{QStringLiteral("Brewfile")});
    QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("Saved 7 casks to “~/Brewfile”."), false}));
    QCOMPARE(notes.size(), 1);
    QVERIFY(!page.exporting());

    // Once it is done, the next export goes ahead.
    waitForTask(page.exportFile(second));
    QCOMPARE(QString::fromUtf8(readFile(second.toLocalFile())), everyPresentApp);
}

void tst_ShelfSetupModel::exportedFileImportsAsNothingNew()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QUrl file = QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"));
    waitForTask(page.exportFile(file));
    waitForTask(page.importFile(file));
    QVERIFY(page.importSheet());
    // Everything exported is present on the same machine, so all seven entries are read back and
    // skipped, and none is offered for installation.
    QCOMPARE(page.importSheet()->plan().newEntries.size(), 0);
    QCOMPARE(page.importSheet()->plan().skippedEntries.size(), 7);
}

void tst_ShelfSetupModel::importWithoutCasks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("note");
    const QString noCasks = QStringLiteral("This Brewfile lists no casks.");
    QTest::newRow("empty") << QByteArray() << noCasks;
    // The note names the lines it skipped, and why.
    QTest::newRow("formulae and taps only")
        << QByteArray("tap \"homebrew/bundle\"\nbrew \"git\"\n")
        << noCasks + QStringLiteral(" Skipped, as Tarnova installs casks only: tap \"homebrew/bundle\"; brew \"git\".");
    // The byte E9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, and the
    // quote after it cannot continue one, so the text is invalid.
    QTest::newRow("not UTF-8") << QByteArray("cask \"caf\xe9\"\n")
                               << QStringLiteral("\u201C~/Brewfile\u201D can't be imported because it isn't UTF-8 text.");
    // One line is 15 bytes, and 80,000 of them make 1,200,000. Each line is a valid entry, so it
    // is the size alone that gets the file refused.
    QTest::newRow("larger than a Brewfile can be")
        << QByteArray("cask \"firefox\"\n").repeated(80'000)
        << QStringLiteral("\u201C~/Brewfile\u201D can't be imported because it's far too large to be a Brewfile.");
}

void tst_ShelfSetupModel::importWithoutCasks()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, note);
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QString path = fixture.homePath() + QStringLiteral("/Brewfile");
    // Written as raw bytes because the invalid UTF-8 of one row would not survive a trip through
    // QString.
    writeFile(path, content);
    waitForTask(page.importFile(QUrl::fromLocalFile(path)));
    QCOMPARE(page.importNoteValue(), (BrewfileNote{note, true}));
    QCOMPARE(page.importSheet(), nullptr);
    // The two notes are independent: a failed import does not touch the one for exports.
    QCOMPARE(page.exportNoteValue(), std::nullopt);
}

void tst_ShelfSetupModel::importPresentsTheSheetAndClearsTheNote()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    QSignalSpy sheets(&page, &ShelfSetupModel::importSheetChanged);
    waitForTask(page.importFile(fixture.writeHomeFile(QStringLiteral("Empty"), QString())));
    // The empty file leaves a note, which gives the next import something to clear.
    QVERIFY(page.importNoteValue());

    waitForTask(page.importFile(fixture.writeHomeFile(QStringLiteral("Brewfile"), ShelfSetupFixture::sampleBrewfile())));
    QCOMPARE(page.importNoteValue(), std::nullopt);
    // A QPointer, because the page drops the sheet later and the test must notice its deletion
    // instead of keeping a dangling pointer.
    QPointer<BrewfileImportSheetModel> first = page.importSheet();
    QVERIFY(first);
    QCOMPARE(first->plan().fileName, QStringLiteral("~/Brewfile"));
    QCOMPARE(first->plan().newEntries.size(), 5);
    // One signal in total: the import of the empty file presented no sheet and so reported no
    // change.
    QCOMPARE(sheets.size(), 1);

    first->dismiss();
    QCOMPARE(page.importSheet(), nullptr);
    QCOMPARE(sheets.size(), 2);

    // The same file again: a new plan and a new sheet, choosing again.
    waitForTask(page.importFile(fixture.writeHomeFile(QStringLiteral("Brewfile"), ShelfSetupFixture::sampleBrewfile())));
    QVERIFY(page.importSheet());
    QVERIFY(page.importSheet() != first);
    // Each import makes a plan with an id of its own, even for the same file with the same
    // content, so choices made in the old sheet cannot carry over.
    QVERIFY(page.importSheet()->plan().id != first->plan().id);
    QCOMPARE(page.importSheet()->phase(), BrewfileImportSheetModel::Preview);
    // Waits for the dismissed sheet to be destroyed, which shows that the page does not collect
    // old sheets.
    QTRY_VERIFY(!first);
}

void tst_ShelfSetupModel::importOfWhatIsNotAFileNeverStallsTheWindow_data()
{
    test::addSpecialFileRows();
}

void tst_ShelfSetupModel::importOfWhatIsNotAFileNeverStallsTheWindow()
{
    QFETCH(SpecialFileKind, kind);
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QString path = fixture.homePath() + QStringLiteral("/Brewfile");
    SpecialFile special(kind, path);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // An interval of 0 fires whenever the event loop is idle, so ticks counts proof that the loop
    // keeps turning while the import is under way.
    ticker.start(0);

    // Reading on the window's thread would never come back from here.
    page.importChosen(QUrl::fromLocalFile(path));

    // Both halves are needed: the note shows that the import finished, the ticks that the window's
    // thread was not blocked. For a pipe without a writer, a plain blocking open would wait
    // indefinitely.
    QTRY_VERIFY(page.importNoteValue() && ticks > 0);
    QCOMPARE(page.importNoteValue(),
             (BrewfileNote{QStringLiteral("\u201C~/Brewfile\u201D can't be imported because it isn't a file: folders, "
                                          "pipes and devices can't be read as a Brewfile."),
                           true}));
    QCOMPARE(page.importSheet(), nullptr);

    // A Brewfile chosen next imports as ever, and its sheet replaces the note.
    waitForTask(page.importFile(fixture.writeHomeFile(QStringLiteral("Casks"), QStringLiteral("cask \"firefox\"\n"))));
    QCOMPARE(page.importNoteValue(), std::nullopt);
    QVERIFY(page.importSheet());
}

void tst_ShelfSetupModel::cancelledDialogChangesNothing()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    waitForTask(page.exportFile(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"))));
    waitForTask(page.importFile(fixture.writeHomeFile(QStringLiteral("Empty"), QString())));
    const auto exportNote = page.exportNoteValue();
    const auto importNote = page.importNoteValue();
    // Both notes must exist beforehand, otherwise a cancel that cleared them would pass unnoticed.
    QVERIFY(exportNote && importNote);

    page.choosingStarted();
    page.choosingCancelled();
    // An empty URL is treated as no choice. It must not produce the failure note that an unusable
    // address gets.
    page.exportChosen(QUrl());
    page.importChosen(QUrl());
    QCOMPARE(page.exportNoteValue(), exportNote);
    QCOMPARE(page.importNoteValue(), importNote);
    QCOMPARE(page.importSheet(), nullptr);
}

void tst_ShelfSetupModel::dialogsPauseHangTracking()
{
    ShelfSetupFixture fixture;
    CrashReportingAdapter& adapter = CrashReportingAdapter::shared();
    // The adapter is shared by the whole process, so the test measures changes from the current
    // count and does not assume that it starts at zero.
    const int before = adapter.modalCount();
    {
        ShelfSetupModel page;
        page.setViewModel(fixture.viewModel());
        page.choosingStarted();
        page.choosingStarted();
        // Two starts raise the count by one. If each were counted, the single end that follows
        // would leave hang tracking paused.
        QCOMPARE(adapter.modalCount(), before + 1);
        waitForTask(page.exportFile(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"))));
        // exportFile ends the pause that choosingStarted began, so the dialog's caller needs no
        // separate call after a choice.
        QCOMPARE(adapter.modalCount(), before);
        // A page that goes away with its dialog open ends the pause.
        page.choosingStarted();
    }
    // The page was destroyed with a pause still open. Its destructor has to give that back, since
    // nobody else could end it later.
    QCOMPARE(adapter.modalCount(), before);
}

void tst_ShelfSetupModel::descriptionFollowsTheMachine()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    QCOMPARE(page.exportDescription(),
             QStringLiteral("Save all 7 apps on this computer, however they were installed, to a Brewfile you can "
                            "keep or use on another computer."));
    QSignalSpy changed(&page, &ShelfSetupModel::exportDescriptionChanged);
    fixture.viewModel()->setCasks({});
    // At least one, because replacing the casks may report more than one change; what matters is
    // that a binding is told to read the text again.
    QVERIFY(changed.size() >= 1);
    QVERIFY(page.exportDescription().startsWith(QStringLiteral("Save all 0 apps")));
    QCOMPARE(page.exportTokens(), QStringList());
}

void tst_ShelfSetupModel::ignoredAppsNewestFirst()
{
    ShelfSetupFixture fixture;
    AdoptIgnoreModel ignore;
    ignore.setViewModel(fixture.viewModel());
    const QVariantList rows = ignore.ignoredApps();
    // Docker was ignored 3 days ago and Spotify 2 weeks ago, so the more recent one comes first.
    QCOMPARE(tokensOf(rows), (QStringList{QStringLiteral("docker"), QStringLiteral("spotify")}));
    const QVariantMap docker = rows.value(0).toMap();
    QCOMPARE(docker.value(QStringLiteral("name")).toString(), QStringLiteral("Docker Desktop"));
    // The ages sit in a map of their own, keyed by token, and not in the rows. This lets them
    // change without the rows being rebuilt, as ignoredWhenAgesWithoutMakingTheRowsAgain checks.
    QCOMPARE(ignore.ignoredWhen().value(QStringLiteral("docker")).toString(), QStringLiteral("Ignored 3 days ago"));
    QCOMPARE(ignore.ignoredWhen().value(QStringLiteral("spotify")).toString(), QStringLiteral("Ignored 2 weeks ago"));
    QCOMPARE(docker.value(QStringLiteral("buttonAccessibleName")).toString(), QStringLiteral("Restore Docker Desktop"));
    QCOMPARE(tokensOf(ignore.adoptableApps()),
             (QStringList{QStringLiteral("slack"), QStringLiteral("zoom"), QStringLiteral("google-chrome")}));
    QCOMPARE(ignore.adoptableApps().value(0).toMap().value(QStringLiteral("buttonAccessibleName")).toString(),
             QStringLiteral("Ignore Slack"));
}

void tst_ShelfSetupModel::restoreAndIgnore()
{
    ShelfSetupFixture fixture;
    AdoptIgnoreModel ignore;
    ignore.setViewModel(fixture.viewModel());
    QSignalSpy ignored(&ignore, &AdoptIgnoreModel::ignoredAppsChanged);
    QSignalSpy adoptable(&ignore, &AdoptIgnoreModel::adoptableAppsChanged);

    ignore.restore(QStringLiteral("spotify"));
    QCOMPARE(tokensOf(ignore.ignoredApps()), QStringList{QStringLiteral("docker")});
    // The restored app goes back to its place among the others and is not appended at the end.
    QCOMPARE(tokensOf(ignore.adoptableApps()), (QStringList{QStringLiteral("slack"), QStringLiteral("zoom"),
                                                            QStringLiteral("spotify"), QStringLiteral("google-chrome")}));
    // One restore moves an app between the two lists, so both have to report a change.
    QVERIFY(!ignored.isEmpty());
    QVERIFY(!adoptable.isEmpty());

    // Ignored now: at the top of the card, out of the picker.
    ignore.ignore(QStringLiteral("zoom"));
    // The clock returns the very moment at which zoom was ignored, which makes its age exactly
    // zero. With the real clock a second might have passed and the text would no longer be "now".
    // It is set after ignore() because the date does not exist before.
    ignore.setClock([&fixture] { return fixture.service().adoptIgnoredDates().value(QStringLiteral("zoom")); });
    QCOMPARE(tokensOf(ignore.ignoredApps()), (QStringList{QStringLiteral("zoom"), QStringLiteral("docker")}));
    QCOMPARE(ignore.ignoredWhen().value(QStringLiteral("zoom")).toString(), QStringLiteral("Ignored now"));
    QCOMPARE(tokensOf(ignore.adoptableApps()),
             (QStringList{QStringLiteral("slack"), QStringLiteral("spotify"), QStringLiteral("google-chrome")}));
}

void tst_ShelfSetupModel::ignoringTheLastAdoptableAppEmptiesThePicker()
{
    ShelfSetupFixture fixture;
    AdoptIgnoreModel ignore;
    ignore.setViewModel(fixture.viewModel());
    // The tokens are collected once before the loop starts, so shrinking the list of adoptable
    // apps does not disturb the iteration.
    for (const QString& token : tokensOf(ignore.adoptableApps()))
        ignore.ignore(token);
    QCOMPARE(ignore.adoptableApps(), QVariantList());
    // The three adoptable apps join the two that the fixture already ignores.
    QCOMPARE(ignore.ignoredApps().size(), 5);
}

void tst_ShelfSetupModel::ignoredWhenAgesWithoutMakingTheRowsAgain()
{
    ShelfSetupFixture fixture;
    AdoptIgnoreModel ignore;
    ignore.setViewModel(fixture.viewModel());
    ignore.ignore(QStringLiteral("zoom"));
    // Starts 75 seconds after zoom was ignored, which is one full minute and 15 seconds into the
    // next.
    ManualClock clock(fixture.service().adoptIgnoredDates().value(QStringLiteral("zoom")).addSecs(75));
    ignore.setClock(clock.clock());
    QCOMPARE(ignore.ignoredWhen().value(QStringLiteral("zoom")).toString(), QStringLiteral("Ignored 1 minute ago"));
    auto* refresh = ignore.findChild<RelativeDateRefresh*>();
    QVERIFY(refresh && refresh->isRunning());
    // The newest date changes first: at two minutes.
    QCOMPARE(refresh->nextChange(), clock.now().addSecs(45));

    QSignalSpy aged(&ignore, &AdoptIgnoreModel::ignoredWhenChanged);
    QSignalSpy rows(&ignore, &AdoptIgnoreModel::ignoredAppsChanged);
    // The age is now 119 seconds, still "1 minute ago", so the tick must not report a change.
    clock.advance(44);
    refresh->tick();
    QCOMPARE(aged.size(), 0);
    // At exactly 120 seconds the text turns over. tick() is called by hand, so the test need not
    // wait for a real timer.
    clock.advance(1);
    refresh->tick();
    QCOMPARE(aged.size(), 1);
    QCOMPARE(ignore.ignoredWhen().value(QStringLiteral("zoom")).toString(), QStringLiteral("Ignored 2 minutes ago"));
    // The rows, and the focus on a Restore button, stay as they were.
    QCOMPARE(rows.size(), 0);

    // Restoring every app leaves nothing to age.
    for (const QString& token : tokensOf(ignore.ignoredApps()))
        ignore.restore(token);
    // With no ignored app there is no next change, so the timer stops and does not keep waking the
    // program.
    QVERIFY(!refresh->isRunning());
}

void tst_ShelfSetupModel::relativeDate_data()
{
    QTest::addColumn<qint64>("secondsFromNow");
    QTest::addColumn<QString>("text");
    const qint64 day = 86400;
    QTest::newRow("now") << qint64(0) << QStringLiteral("now");
    QTest::newRow("seconds ago") << qint64(-12) << QStringLiteral("12 seconds ago");
    // 7,205 seconds: the 5 left over after two whole hours are dropped, not rounded up.
    QTest::newRow("hours ago") << qint64(-2 * 3600 - 5) << QStringLiteral("2 hours ago");
    // A day and a minute. Where the language has a word for one day away, it is used in place of
    // "1 day ago"; the tomorrow row is the mirror image.
    QTest::newRow("yesterday") << -day - 60 << QStringLiteral("yesterday");
    QTest::newRow("days ago") << -3 * day << QStringLiteral("3 days ago");
    QTest::newRow("last week") << -8 * day << QStringLiteral("last week");
    // 16 days hold two whole weeks with two days over. From one week on the larger unit wins, so
    // the days are no longer mentioned.
    QTest::newRow("weeks ago, not days") << -16 * day << QStringLiteral("2 weeks ago");
    // 31 days before 14 December is 13 November, just over one calendar month, so the text names
    // the month and not four weeks.
    QTest::newRow("a calendar month") << -31 * day << QStringLiteral("last month");
    // 800 days are more than two years of 365 days, 730, and less than three, 1,095.
    QTest::newRow("years ago") << -800 * day << QStringLiteral("2 years ago");
    QTest::newRow("tomorrow") << day + 60 << QStringLiteral("tomorrow");
}

void tst_ShelfSetupModel::relativeDate()
{
    QFETCH(qint64, secondsFromNow);
    QFETCH(QString, text);
    // A fixed moment in UTC: the month and year rows depend on the calendar date, and a local time
    // zone could shift the day differences when the clocks change.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    QCOMPARE(relativeDateText(now.addSecs(secondsFromNow), now, QLocale(QStringLiteral("en_US"))), text);
}

QTEST_MAIN(tst_ShelfSetupModel)
#include "tst_ShelfSetupModel.moc"
