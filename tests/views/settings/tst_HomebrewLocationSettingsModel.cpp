/*
 * Checks how HomebrewLocationSettingsModel moves between a stored prefix, a radio choice and a
 * path field, and when it writes a new prefix. A Machine supplies the brews that exist and
 * StoredPrefix records what the model stores; the model works on both, so the tests declare them
 * first and they outlive it. Storing is a coroutine: tests either wait for the task or poll for
 * its result. A path that fails validation is still shown and marked invalid, but is not stored.
 */
#include "views/settings/HomebrewLocationSettingsModel.h"

#include "SettingsStandIns.h"
#include "TaskWaiting.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;
using namespace Qt::StringLiterals;
using C = HomebrewLocationChoice;

// Declared for the table columns; C is an alias of the choice type, so it is covered as well.
Q_DECLARE_METATYPE(tarnova::HomebrewHost)
Q_DECLARE_METATYPE(tarnova::HomebrewLocationChoice)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const HomebrewHost appleSilicon{HomebrewHost::System::macOS, true, u"arm64"_s, u"/Users/ada"_s};
const HomebrewHost linuxPC{HomebrewHost::System::linux, false, u"x86_64"_s, u"/home/ada"_s};

// Where the program keeps the chosen prefix: it stores what it is given and
// counts the stores. While `hold` is set, a store waits for release().
class StoredPrefix final : public QObject, public HomebrewSettingsApplying {
    Q_OBJECT
public:
    std::optional<QString> customBrewPrefix() const override { return prefix; }
    // The value is taken by copy, so it lives in the coroutine and is still there after a wait.
    // Without hold the store finishes without suspending.
    QCoro::Task<> setCustomBrewPrefix(std::optional<QString> value) override
    {
        // Nothing is recorded until the signal arrives, so a test can look at the state in the
        // middle of a store.
        if (hold)
            co_await qCoro(this, &StoredPrefix::released);
        prefix = value;
        // A store of no prefix is listed as an empty string, so it still counts as a store.
        stores.append(value.value_or(QString()));
    }
    // Wakes a store that is already waiting. A signal sent earlier is not remembered, so the store
    // has to be started first.
    void release() { emit released(); }

    std::optional<QString> prefix;
    QStringList stores;
    bool hold = false;

Q_SIGNALS:
    void released();
};

// A machine with an executable `brew` at each given path (and a plain file
// at "/srv/plain/bin/brew"), under a temporary root.
struct Machine {
    // The temporary root is a member and therefore exists before this body writes into it.
    explicit Machine(const QStringList& brews)
    {
        for (const QString& brew : brews)
            writeExecutableBrew(root.path() + brew);
        QFile plain(root.path() + u"/srv/plain/bin/brew"_s);
        // Opening a file for writing does not create its folders, so they are made first. The open
        // then leaves an empty file without the execute bit.
        QDir().mkpath(QFileInfo(plain).path());
        plain.open(QIODevice::WriteOnly);
    }
    // The manager looks below the temporary root, whose files vanish with the Machine, so the
    // Machine has to outlive its use.
    std::shared_ptr<FileManager> files(const HomebrewHost& host) const
    {
        return std::make_shared<RootedFileManager>(root.path(), host.homeDirectory);
    }
    // Removes the tree when the Machine is destroyed.
    QTemporaryDir root;
};

const QString sharedBrew = u"/home/linuxbrew/.linuxbrew/bin/brew"_s;
const QString homeBrew = u"/home/ada/.linuxbrew/bin/brew"_s;
const QString customBrew = u"/srv/my brew/bin/brew"_s;

} // namespace

class tst_HomebrewLocationSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reloadShowsWhatIsStored_data();
    void reloadShowsWhatIsStored();
    void selectingAChoice_data();
    void selectingAChoice();
    void applyingACustomPath_data();
    void applyingACustomPath();
    void editsAreJudgedOnlyUnderCustom();
    void aDialogCancelStoresNothing();
    void aPaneGoneWhileStoringIsLeftAlone();
};

void tst_HomebrewLocationSettingsModel::reloadShowsWhatIsStored_data()
{
    QTest::addColumn<HomebrewHost>("host");
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QStringList>("brews");
    QTest::addColumn<C>("selection");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("invalid");
    const std::optional<QString> none;
    // With nothing stored the host's default is selected, and it is valid because its brew exists.
    QTest::newRow("Linux, nothing stored, shared brew") << linuxPC << none << QStringList{sharedBrew} << C::linuxShared
                                                          << sharedBrew << false;
    // The same default without a brew: the choice and the field stay, and just the mark changes.
    QTest::newRow("Linux, nothing stored, no brew") << linuxPC << none << QStringList{} << C::linuxShared << sharedBrew
                                                     << true;
    // The field offers the machine's own standard `brew`, whichever standard location is chosen.
    QTest::newRow("Linux, home prefix stored") << linuxPC << std::optional(u"/home/ada/.linuxbrew/"_s)
                                               << QStringList{homeBrew} << C::linuxHome << sharedBrew << false;
    QTest::newRow("Linux, custom prefix stored") << linuxPC << std::optional(u"/srv/my brew"_s)
                                                 << QStringList{customBrew} << C::custom << customBrew << false;
    // A stored prefix whose brew has gone is still shown as custom, so the user can see which path
    // fails.
    QTest::newRow("Linux, custom prefix gone") << linuxPC << std::optional(u"/srv/my brew"_s) << QStringList{}
                                               << C::custom << customBrew << true;
    QTest::newRow("Apple silicon, nothing stored") << appleSilicon << none << QStringList{u"/opt/homebrew/bin/brew"_s}
                                                   << C::appleSilicon << u"/opt/homebrew/bin/brew"_s << false;
    QTest::newRow("Apple silicon, slash and dot") << appleSilicon << std::optional(u"/opt/homebrew/."_s)
                                                  << QStringList{u"/opt/homebrew/bin/brew"_s} << C::appleSilicon
                                                  << u"/opt/homebrew/bin/brew"_s << false;
    // The Intel brew exists here, yet the choice is marked invalid because the host does not
    // accept the other architecture's prefix.
    QTest::newRow("Apple silicon, Intel prefix stored") << appleSilicon << std::optional(u"/usr/local"_s)
                                                        << QStringList{u"/usr/local/bin/brew"_s} << C::intel
                                                        << u"/opt/homebrew/bin/brew"_s << true;
}

void tst_HomebrewLocationSettingsModel::reloadShowsWhatIsStored()
{
    QFETCH(HomebrewHost, host);
    QFETCH(std::optional<QString>, stored);
    QFETCH(QStringList, brews);
    QFETCH(C, selection);
    QFETCH(QString, field);
    QFETCH(bool, invalid);

    const Machine machine(brews);
    StoredPrefix settings;
    // Set before the model is built, because the model loads the stored prefix in its constructor.
    settings.prefix = stored;
    HomebrewLocationSettingsModel model(settings, host, machine.files(host));
    QCOMPARE(model.selection(), selection);
    QCOMPARE(model.customPathField(), field);
    QCOMPARE(model.invalidSelection(), invalid);
    // The field can be edited under custom and under no other choice.
    QCOMPARE(model.customPathEnabled(), selection == C::custom);
    // Loading must not write back, not even the tidied form of a prefix such as "/opt/homebrew/.".
    QVERIFY(settings.stores.isEmpty());
}

void tst_HomebrewLocationSettingsModel::selectingAChoice_data()
{
    QTest::addColumn<HomebrewHost>("host");
    QTest::addColumn<QStringList>("brews");
    QTest::addColumn<C>("choice");
    QTest::addColumn<QStringList>("stores");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("Linux home, present") << linuxPC << QStringList{homeBrew} << C::linuxHome
                                         << QStringList{u"/home/ada/.linuxbrew"_s} << false;
    // The choice moves to what the user picked although nothing is stored; the invalid mark tells
    // that it has no effect.
    QTest::newRow("Linux home, missing") << linuxPC << QStringList{sharedBrew} << C::linuxHome << QStringList{} << true;
    QTest::newRow("Linux shared, present") << linuxPC << QStringList{sharedBrew} << C::linuxShared
                                           << QStringList{u"/home/linuxbrew/.linuxbrew"_s} << false;
    // The other architecture's standard location is never stored, even where it exists.
    QTest::newRow("Intel on Apple silicon") << appleSilicon << QStringList{u"/usr/local/bin/brew"_s} << C::intel
                                            << QStringList{} << true;
    // Custom is only judged: the field's text is stored on Return or from a dialog.
    QTest::newRow("custom, field usable") << linuxPC << QStringList{sharedBrew} << C::custom << QStringList{} << false;
    QTest::newRow("custom, field unusable") << linuxPC << QStringList{} << C::custom << QStringList{} << true;
}

void tst_HomebrewLocationSettingsModel::selectingAChoice()
{
    QFETCH(HomebrewHost, host);
    QFETCH(QStringList, brews);
    QFETCH(C, choice);
    QFETCH(QStringList, stores);
    QFETCH(bool, invalid);

    const Machine machine(brews);
    StoredPrefix settings;
    HomebrewLocationSettingsModel model(settings, host, machine.files(host));
    // select() gives a task, and the store has to finish before the list is read.
    waitForTask(model.select(choice));
    QCOMPARE(settings.stores, stores);
    // The selection follows the click even when the choice turns out invalid.
    QCOMPARE(model.selection(), choice);
    QCOMPARE(model.invalidSelection(), invalid);
    if (stores.isEmpty())
        QCOMPARE(settings.prefix, std::nullopt);
}

void tst_HomebrewLocationSettingsModel::applyingACustomPath_data()
{
    QTest::addColumn<HomebrewHost>("host");
    QTest::addColumn<bool>("fromDialog");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("stores");
    QTest::addColumn<C>("selection");
    QTest::addColumn<bool>("invalid");
    // The text is trimmed, cut down to its prefix and recognised as a standard location, so the
    // choice becomes Apple silicon instead of custom.
    QTest::newRow("Apple silicon brew, padded") << appleSilicon << false << u"  /opt/homebrew/bin/brew\n"_s
                                                << QStringList{u"/opt/homebrew"_s} << C::appleSilicon << false;
    QTest::newRow("Linux shared brew, tab and CRLF") << linuxPC << false << u"\t/home/linuxbrew/.linuxbrew/bin/brew\r\n"_s
                                                     << QStringList{u"/home/linuxbrew/.linuxbrew"_s} << C::linuxShared
                                                     << false;
    // A bin folder is accepted and its parent is stored, which matches no standard location and so
    // stays custom.
    QTest::newRow("custom bin folder, padded") << linuxPC << false << u" /srv/my brew/bin \n"_s
                                               << QStringList{u"/srv/my brew"_s} << C::custom << false;
    // An empty field does not mean "back to the default": nothing is stored and custom is marked
    // invalid.
    QTest::newRow("empty") << linuxPC << false << u""_s << QStringList{} << C::custom << true;
    QTest::newRow("only blanks") << linuxPC << false << u" \n\t"_s << QStringList{} << C::custom << true;
    // The Machine always creates this file, so the row fails on the missing execute bit and not on
    // a missing file.
    QTest::newRow("not executable") << linuxPC << false << u"/srv/plain/bin/brew"_s << QStringList{} << C::custom
                                    << true;
    QTest::newRow("dialog: the prefix folder") << linuxPC << true << u"/srv/my brew"_s
                                               << QStringList{u"/srv/my brew"_s} << C::custom << false;
    QTest::newRow("dialog: its bin folder") << linuxPC << true << u"/srv/my brew/bin"_s
                                            << QStringList{u"/srv/my brew"_s} << C::custom << false;
    // The machine's own standard `brew` moves the radio group to that choice once stored.
    QTest::newRow("dialog: the standard brew") << linuxPC << true << sharedBrew
                                               << QStringList{u"/home/linuxbrew/.linuxbrew"_s} << C::linuxShared
                                               << false;
    QTest::newRow("dialog: a folder without brew") << linuxPC << true << u"/srv"_s << QStringList{} << C::custom
                                                   << true;
}

void tst_HomebrewLocationSettingsModel::applyingACustomPath()
{
    QFETCH(HomebrewHost, host);
    QFETCH(bool, fromDialog);
    QFETCH(QString, path);
    QFETCH(QStringList, stores);
    QFETCH(C, selection);
    QFETCH(bool, invalid);

    // The same brews serve each row, so the outcome depends on the host and the path alone.
    const Machine machine({sharedBrew, customBrew, u"/opt/homebrew/bin/brew"_s});
    StoredPrefix settings;
    HomebrewLocationSettingsModel model(settings, host, machine.files(host));
    // A path from the dialog is applied in one step. Typed text takes two, because editing changes
    // the field and applying is what may store it.
    if (fromDialog) {
        waitForTask(model.useBrewFile(path));
    } else {
        model.editCustomPath(path);
        waitForTask(model.applyCustomPath());
    }
    QCOMPARE(settings.stores, stores);
    QCOMPARE(model.selection(), selection);
    QCOMPARE(model.invalidSelection(), invalid);
}

void tst_HomebrewLocationSettingsModel::editsAreJudgedOnlyUnderCustom()
{
    const Machine machine({homeBrew, customBrew});
    StoredPrefix settings;
    // Makes the Linux home location the selected choice when the model loads.
    settings.prefix = u"/home/ada/.linuxbrew"_s;
    HomebrewLocationSettingsModel model(settings, linuxPC, machine.files(linuxPC));
    // Attached after loading, so the count below covers just the steps of this test.
    QSignalSpy invalid(&model, &HomebrewLocationSettingsModel::invalidSelectionChanged);

    // Under a standard choice the field is disabled and its text judges nothing.
    model.editCustomPath(u"/nowhere"_s);
    QVERIFY(!model.invalidSelection());

    // Choosing custom switches the judging on, and the field does not lead to a brew on this
    // machine.
    waitForTask(model.select(C::custom));
    QVERIFY(model.invalidSelection());
    model.editCustomPath(customBrew);
    QVERIFY(!model.invalidSelection());
    // A half-typed path is judged like any other, so the mark comes back while the user is still
    // typing.
    model.editCustomPath(u"/srv/my br"_s);
    QVERIFY(model.invalidSelection());
    // The mark went from false to true, to false and to true again, which makes three signals. The
    // edit under the standard choice added none.
    QCOMPARE(invalid.size(), 3);
    // Neither choosing custom nor editing stores anything; that takes applyCustomPath() or a file
    // from the dialog.
    QVERIFY(settings.stores.isEmpty());
}

void tst_HomebrewLocationSettingsModel::aDialogCancelStoresNothing()
{
    const Machine machine({sharedBrew, customBrew});
    StoredPrefix settings;
    HomebrewLocationSettingsModel model(settings, linuxPC, machine.files(linuxPC));
    model.choosingStarted();
    // An empty URL stands for a cancelled dialog and must leave both the choice and the stored
    // prefix alone.
    model.choosingEnded(QUrl());
    QCOMPARE(model.selection(), C::linuxShared);
    QVERIFY(settings.stores.isEmpty());

    // A second round after the cancel shows that the model can open the dialog again.
    model.choosingStarted();
    model.choosingEnded(QUrl::fromLocalFile(u"/srv/my brew"_s));
    // The test holds no task for this store, so it polls until the prefix arrives.
    QTRY_COMPARE(settings.stores, QStringList{u"/srv/my brew"_s});
    QCOMPARE(model.selection(), C::custom);
    // The dialog gave the folder /srv/my brew, but the field shows the brew inside it.
    QCOMPARE(model.customPathField(), customBrew);
}

void tst_HomebrewLocationSettingsModel::aPaneGoneWhileStoringIsLeftAlone()
{
    const Machine machine({homeBrew});
    StoredPrefix settings;
    // Set before the choice is made, so the store stops halfway and the model can be destroyed in
    // between.
    settings.hold = true;
    auto model = std::make_unique<HomebrewLocationSettingsModel>(settings, linuxPC, machine.files(linuxPC));
    // choose() takes a position in the host's list of choices, so the position is looked up rather
    // than written as a number.
    model->choose(int(homebrewLocationChoices(linuxPC).indexOf(C::linuxHome)));
    // The store has begun but is waiting for release(), so nothing is recorded yet.
    QVERIFY(settings.stores.isEmpty());
    // Destroys the model while its store is pending. The settings object stays alive, as the
    // waiting coroutine belongs to it.
    model.reset();
    settings.release();
    // The store must still complete with the chosen prefix, and what follows it must not touch the
    // destroyed model.
    QTRY_COMPARE(settings.stores, QStringList{u"/home/ada/.linuxbrew"_s});
}

// Supplies the event loop that the polling checks rely on, without needing a display.
QTEST_GUILESS_MAIN(tst_HomebrewLocationSettingsModel)
#include "tst_HomebrewLocationSettingsModel.moc"
