// The shelf-setup page's decisions over the fixture's machine: export and
// import with their notes, the import sheet's life, the adopt-ignore lists
// and the relative dates they show.

#include "ShelfSetupFixture.h"
#include "FileTree.h"

#include "support/CrashReporter.h"
#include "views/help_setup/AdoptIgnoreModel.h"
#include "maintenance/MaintenanceTexts.h"
#include "views/help_setup/ShelfSetupModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

QStringList tokensOf(const QVariantList& rows)
{
    QStringList tokens;
    for (const QVariant& row : rows)
        tokens.append(row.toMap().value(QStringLiteral("token")).toString());
    return tokens;
}

const QString everyPresentApp = QStringLiteral("cask \"docker\"\ncask \"google-chrome\"\ncask \"iterm2\"\n"
                                               "cask \"slack\"\ncask \"spotify\"\ncask \"visual-studio-code\"\n"
                                               "cask \"zoom\"\n");

} // namespace

class tst_ShelfSetupModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void exportWritesEveryAppOnThisMachine();
    void exportThatCannotBeWritten();
    void exportedFileImportsAsNothingNew();
    void importWithoutCasks_data();
    void importWithoutCasks();
    void importPresentsTheSheetAndClearsTheNote();
    void cancelledDialogChangesNothing();
    void dialogsPauseHangTracking();
    void descriptionFollowsTheMachine();

    void ignoredAppsNewestFirst();
    void restoreAndIgnore();
    void ignoringTheLastAdoptableAppEmptiesThePicker();

    void relativeDate_data();
    void relativeDate();
};

void tst_ShelfSetupModel::initTestCase()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_ShelfSetupModel::exportWritesEveryAppOnThisMachine()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    QSignalSpy notes(&page, &ShelfSetupModel::notesChanged);

    page.exportChosen(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile")));

    // Homebrew's, those placed by hand (ignored or not) and the package installer's, sorted.
    QCOMPARE(QString::fromUtf8(readFile(fixture.homePath() + QStringLiteral("/Brewfile"))), everyPresentApp);
    QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("Saved 7 casks to ~/Brewfile."), false}));
    QCOMPARE(page.importNoteValue(), std::nullopt);
    QCOMPARE(notes.size(), 1);
}

void tst_ShelfSetupModel::exportThatCannotBeWritten()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QUrl saved = QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"));
    page.exportChosen(saved);
    const QByteArray written = readFile(saved.toLocalFile());
    // A folder that is a file: no one, not even the superuser, writes below it.
    fixture.writeHomeFile(QStringLiteral("notAFolder"), QStringLiteral("a file\n"));

    page.exportChosen(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/notAFolder/Brewfile")));

    QCOMPARE(page.exportNoteValue(), (BrewfileNote{QStringLiteral("The Brewfile couldn't be saved."), true}));
    QVERIFY(page.exportNoteIsFailure());
    QCOMPARE(readFile(saved.toLocalFile()), written);
}

void tst_ShelfSetupModel::exportedFileImportsAsNothingNew()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QUrl file = QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile"));
    page.exportChosen(file);
    page.importChosen(file);
    QVERIFY(page.importSheet());
    QCOMPARE(page.importSheet()->plan().newEntries.size(), 0);
    QCOMPARE(page.importSheet()->plan().skippedEntries.size(), 7);
}

void tst_ShelfSetupModel::importWithoutCasks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("formulae and taps only") << QByteArray("tap \"homebrew/bundle\"\nbrew \"git\"\n");
    QTest::newRow("not UTF-8") << QByteArray("cask \"caf\xe9\"\n");
    QTest::newRow("larger than a Brewfile can be") << QByteArray("cask \"firefox\"\n").repeated(80'000);
}

void tst_ShelfSetupModel::importWithoutCasks()
{
    QFETCH(QByteArray, content);
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    const QString path = fixture.homePath() + QStringLiteral("/Brewfile");
    writeFile(path, content);
    page.importChosen(QUrl::fromLocalFile(path));
    QCOMPARE(page.importNoteValue(), (BrewfileNote{QStringLiteral("This Brewfile lists no casks."), true}));
    QCOMPARE(page.importSheet(), nullptr);
    QCOMPARE(page.exportNoteValue(), std::nullopt);
}

void tst_ShelfSetupModel::importPresentsTheSheetAndClearsTheNote()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    QSignalSpy sheets(&page, &ShelfSetupModel::importSheetChanged);
    page.importChosen(fixture.writeHomeFile(QStringLiteral("Empty"), QString()));
    QVERIFY(page.importNoteValue());

    page.importChosen(fixture.writeHomeFile(QStringLiteral("Brewfile"), ShelfSetupFixture::sampleBrewfile()));
    QCOMPARE(page.importNoteValue(), std::nullopt);
    QPointer<BrewfileImportSheetModel> first = page.importSheet();
    QVERIFY(first);
    QCOMPARE(first->plan().fileName, QStringLiteral("~/Brewfile"));
    QCOMPARE(first->plan().newEntries.size(), 5);
    QCOMPARE(sheets.size(), 1);

    first->dismiss();
    QCOMPARE(page.importSheet(), nullptr);
    QCOMPARE(sheets.size(), 2);

    // The same file again: a new plan and a new sheet, choosing again.
    page.importChosen(fixture.writeHomeFile(QStringLiteral("Brewfile"), ShelfSetupFixture::sampleBrewfile()));
    QVERIFY(page.importSheet());
    QVERIFY(page.importSheet() != first);
    QVERIFY(page.importSheet()->plan().id != first->plan().id);
    QCOMPARE(page.importSheet()->phase(), BrewfileImportSheetModel::Preview);
    QTRY_VERIFY(!first);
}

void tst_ShelfSetupModel::cancelledDialogChangesNothing()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    page.exportChosen(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile")));
    page.importChosen(fixture.writeHomeFile(QStringLiteral("Empty"), QString()));
    const auto exportNote = page.exportNoteValue();
    const auto importNote = page.importNoteValue();

    page.choosingStarted();
    page.choosingCancelled();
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
    const int before = adapter.modalCount();
    {
        ShelfSetupModel page;
        page.setViewModel(fixture.viewModel());
        page.choosingStarted();
        page.choosingStarted();
        QCOMPARE(adapter.modalCount(), before + 1);
        page.exportChosen(QUrl::fromLocalFile(fixture.homePath() + QStringLiteral("/Brewfile")));
        QCOMPARE(adapter.modalCount(), before);
        // A page that goes away with its dialog open ends the pause.
        page.choosingStarted();
    }
    QCOMPARE(adapter.modalCount(), before);
}

void tst_ShelfSetupModel::descriptionFollowsTheMachine()
{
    ShelfSetupFixture fixture;
    ShelfSetupModel page;
    page.setViewModel(fixture.viewModel());
    QCOMPARE(page.exportDescription(),
             QStringLiteral("Save all 7 apps on this Mac, however they were installed, to a Brewfile you can keep or "
                            "use on another Mac."));
    QSignalSpy changed(&page, &ShelfSetupModel::exportDescriptionChanged);
    fixture.viewModel()->setCasks({});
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
    QCOMPARE(tokensOf(rows), (QStringList{QStringLiteral("docker"), QStringLiteral("spotify")}));
    const QVariantMap docker = rows.value(0).toMap();
    QCOMPARE(docker.value(QStringLiteral("name")).toString(), QStringLiteral("Docker Desktop"));
    QCOMPARE(docker.value(QStringLiteral("ignoredWhen")).toString(), QStringLiteral("Ignored 3 days ago"));
    QCOMPARE(rows.value(1).toMap().value(QStringLiteral("ignoredWhen")).toString(), QStringLiteral("Ignored 2 weeks ago"));
    QCOMPARE(tokensOf(ignore.adoptableApps()),
             (QStringList{QStringLiteral("slack"), QStringLiteral("zoom"), QStringLiteral("google-chrome")}));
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
    QCOMPARE(tokensOf(ignore.adoptableApps()), (QStringList{QStringLiteral("slack"), QStringLiteral("zoom"),
                                                            QStringLiteral("spotify"), QStringLiteral("google-chrome")}));
    QVERIFY(!ignored.isEmpty());
    QVERIFY(!adoptable.isEmpty());

    // Ignored now: at the top of the card, out of the picker.
    ignore.ignore(QStringLiteral("zoom"));
    ignore.setClock([&fixture] { return fixture.service().adoptIgnoredDates().value(QStringLiteral("zoom")); });
    QCOMPARE(tokensOf(ignore.ignoredApps()), (QStringList{QStringLiteral("zoom"), QStringLiteral("docker")}));
    QCOMPARE(ignore.ignoredApps().value(0).toMap().value(QStringLiteral("ignoredWhen")).toString(),
             QStringLiteral("Ignored now"));
    QCOMPARE(tokensOf(ignore.adoptableApps()),
             (QStringList{QStringLiteral("slack"), QStringLiteral("spotify"), QStringLiteral("google-chrome")}));
}

void tst_ShelfSetupModel::ignoringTheLastAdoptableAppEmptiesThePicker()
{
    ShelfSetupFixture fixture;
    AdoptIgnoreModel ignore;
    ignore.setViewModel(fixture.viewModel());
    for (const QString& token : tokensOf(ignore.adoptableApps()))
        ignore.ignore(token);
    QCOMPARE(ignore.adoptableApps(), QVariantList());
    QCOMPARE(ignore.ignoredApps().size(), 5);
}

void tst_ShelfSetupModel::relativeDate_data()
{
    QTest::addColumn<qint64>("secondsFromNow");
    QTest::addColumn<QString>("text");
    const qint64 day = 86400;
    QTest::newRow("now") << qint64(0) << QStringLiteral("now");
    QTest::newRow("seconds ago") << qint64(-12) << QStringLiteral("12 seconds ago");
    QTest::newRow("hours ago") << qint64(-2 * 3600 - 5) << QStringLiteral("2 hours ago");
    QTest::newRow("yesterday") << -day - 60 << QStringLiteral("yesterday");
    QTest::newRow("days ago") << -3 * day << QStringLiteral("3 days ago");
    QTest::newRow("last week") << -8 * day << QStringLiteral("last week");
    QTest::newRow("weeks ago, not days") << -16 * day << QStringLiteral("2 weeks ago");
    QTest::newRow("a calendar month") << -31 * day << QStringLiteral("last month");
    QTest::newRow("years ago") << -800 * day << QStringLiteral("2 years ago");
    QTest::newRow("tomorrow") << day + 60 << QStringLiteral("tomorrow");
}

void tst_ShelfSetupModel::relativeDate()
{
    QFETCH(qint64, secondsFromNow);
    QFETCH(QString, text);
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    QCOMPARE(relativeDateText(now.addSecs(secondsFromNow), now, QLocale(QStringLiteral("en_US"))), text);
}

QTEST_MAIN(tst_ShelfSetupModel)
#include "tst_ShelfSetupModel.moc"
