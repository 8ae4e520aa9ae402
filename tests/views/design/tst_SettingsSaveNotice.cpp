/*
 * Checks the notice shown while settings cannot be saved: its wording for each kind of failure,
 * and when it appears and goes. The wording is tested by calling settingsSaveNoticeText()
 * directly, the rest with a real UserDefaults on a temporary file that is blocked by a held lock
 * file or by file permissions. A failed setValue() shows in the notice at once, whereas a retry
 * needs the event loop to run. The notice watches the store it is given, so each test creates the
 * store first.
 */
#include "views/design/SettingsSaveNotice.h"

#include "OrdinaryUser.h"

#include "support/Localizable.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

using SaveFailure = std::optional<UserDefaults::SaveFailure>;
// Lets the optional travel through a QTest column and QFETCH.
Q_DECLARE_METATYPE(SaveFailure)

class tst_SettingsSaveNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saysWhyInWordsTheUserCanActOn_data();
    void saysWhyInWordsTheUserCanActOn();
    void staysWhileSavingFailsAndGoesWithTheFirstSave();
    void namesWhatStoppedTheWrite_data();
    void namesWhatStoppedTheWrite();
    void goesOnceARetrySavesWithoutAnotherChange();
};

void tst_SettingsSaveNotice::saysWhyInWordsTheUserCanActOn_data()
{
    QTest::addColumn<SaveFailure>("failure");
    // The folder that stopped the write.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    const QString own = QStringLiteral("/home/ada/.config/Tarnova");
    // Where a dotfile manager's link leads the settings file.
    const QString linked = QStringLiteral("/home/ada/dotfiles/tarnova");
    // No failure means an empty text, and that is also how the other tests recognise that the
    // notice has gone.
    QTest::newRow("saved") << SaveFailure() << QString() << QString();
    QTest::newRow("disk full") << SaveFailure(UserDefaults::SaveFailure::diskFull) << own
                               << QStringLiteral("Tarnova couldn't save your settings: the disk is full. Tarnova keeps "
                                                 "your changes until it quits and tries again every few seconds to "
                                                 "save them.");
    // The home folder at the start of a path is shortened to "~", so /home/ada/.config/Tarnova is
    // shown as ~/.config/Tarnova.
    QTest::newRow("folder not writable, in the home folder")
        << SaveFailure(UserDefaults::SaveFailure::notWritable) << own
        << QStringLiteral("Tarnova couldn't save your settings: the folder “~/.config/Tarnova” can't be written. "
                          "Tarnova keeps your changes until it quits and tries again every few seconds to save them.");
    // The folder differs from the one the settings file lies in, and the text must name the folder
    // that stopped the write.
    QTest::newRow("folder not writable, where a link leads")
        << SaveFailure(UserDefaults::SaveFailure::notWritable) << linked
        << QStringLiteral("Tarnova couldn't save your settings: the folder “~/dotfiles/tarnova” can't be written. "
                          "Tarnova keeps your changes until it quits and tries again every few seconds to save them.");
    // Nothing to shorten here: the path is passed to the message whole.
    QTest::newRow("folder not writable, outside the home folder")
        << SaveFailure(UserDefaults::SaveFailure::notWritable) << QStringLiteral("/srv/shared/tarnova")
        << localized(QStringLiteral("settings.saveFailed.notWritable"), {QStringLiteral("/srv/shared/tarnova")});
    QTest::newRow("the file read-only, in the home folder")
        << SaveFailure(UserDefaults::SaveFailure::fileNotWritable) << own
        << QStringLiteral("Tarnova couldn't save your settings: the file “~/.config/Tarnova/defaults.cbor” can't be "
                          "written. Tarnova keeps your changes until it quits and tries again every few seconds to save "
                          "them.");
    QTest::newRow("the file a mount point")
        << SaveFailure(UserDefaults::SaveFailure::mountedFile) << own
        << QStringLiteral("Tarnova couldn't save your settings: “~/.config/Tarnova/defaults.cbor” is a mounted file, "
                          "which can't be replaced. Tarnova keeps your changes until it quits and tries again every few "
                          "seconds to save them.");
    QTest::newRow("held by another program")
        << SaveFailure(UserDefaults::SaveFailure::busy) << own
        << localized(QStringLiteral("settings.saveFailed.busy"));
    QTest::newRow("anything else") << SaveFailure(UserDefaults::SaveFailure::other) << own
                                   << localized(QStringLiteral("settings.saveFailed"));
}

void tst_SettingsSaveNotice::saysWhyInWordsTheUserCanActOn()
{
    QFETCH(SaveFailure, failure);
    QFETCH(QString, folder);
    QFETCH(QString, text);
    // The home folder is handed in, so the expected texts do not depend on the account that runs
    // the test.
    QCOMPARE(settingsSaveNoticeText(failure, QStringLiteral("/home/ada/.config/Tarnova/defaults.cbor"), folder,
                                    QStringLiteral("/home/ada")),
             text);
}

void tst_SettingsSaveNotice::staysWhileSavingFailsAndGoesWithTheFirstSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    // The lock below is held by this very test, so waiting for it could only delay the failure.
    defaults.setLockWait(0);
    SettingsSaveNotice notice(defaults, dir.path());
    QSignalSpy changes(&notice, &SettingsSaveNotice::textChanged);
    QCOMPARE(notice.text(), QString());

    // Stands in for another program. It has to use the same lock path as the store, or the writes
    // below would succeed and no notice would appear.
    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    // Two changes fail for the same reason. The text stays the same after the second, so
    // textChanged is expected only once.
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    QCOMPARE(notice.text(), localized(QStringLiteral("settings.saveFailed.busy")));
    // Said once, not once a change.
    QCOMPARE(changes.count(), 1);

    held.unlock();
    // The lock is free again, and this change triggers the save that clears the notice; clearing
    // it is the second textChanged.
    defaults.setValue(QStringLiteral("greedyUpdates"), true);
    QCOMPARE(notice.text(), QString());
    QCOMPARE(changes.count(), 2);
}

void tst_SettingsSaveNotice::namesWhatStoppedTheWrite_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("text");
    QTest::newRow("a read-only settings file")
        << false
        << localized(QStringLiteral("settings.saveFailed.fileNotWritable"), {QStringLiteral("~/defaults.cbor")});
    // As a dotfile manager leaves it: named where the link leads, not where
    // it lies.
    QTest::newRow("a link into a folder that cannot be written")
        << true << localized(QStringLiteral("settings.saveFailed.notWritable"), {QStringLiteral("~/dotfiles")});
}

void tst_SettingsSaveNotice::namesWhatStoppedTheWrite()
{
    QFETCH(bool, linked);
    QFETCH(QString, text);
    QTemporaryDir dir;
    // The folder a link leads into is named by its real path.
    const QString home = QDir(dir.path()).canonicalPath();
    const QString path = home + QStringLiteral("/defaults.cbor");
    const QString dotfiles = home + QStringLiteral("/dotfiles");
    // The file's real place. With a link, the path given to the store later is only the link
    // itself.
    const QString written = linked ? dotfiles + QStringLiteral("/defaults.cbor") : path;
    QVERIFY(QDir().mkpath(dotfiles));
    {
        // The scope ends this store before the link and permissions are set up, so the file
        // already exists and no earlier store is still at work on it.
        UserDefaults defaults(written);
        defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    }
    // The target is relative, so it is resolved from the folder the link lies in and leads to the
    // real file under dotfiles.
    if (linked)
        QVERIFY(QFile::link(QStringLiteral("dotfiles/defaults.cbor"), path));
    // The folder may be written by anyone; the file, or the folder the link
    // leads into, by no one.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), open));
    if (linked) {
        // The file itself stays writable and only its folder is closed, so the notice can blame
        // nothing but the folder.
        QVERIFY(QFile::setPermissions(written, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther));
        QVERIFY(QFile::setPermissions(dotfiles, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    } else {
        // The surrounding folder is open, so the file's own permissions are the only obstacle and
        // the notice has to name the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    }
    // Without write permission on dotfiles the temporary folder could not be emptied. Locals are
    // destroyed in reverse, so the ordinary user's rights end first, then this guard reopens the
    // folder, and the temporary folder is removed last.
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(dotfiles, open); });
    // Permission bits do not hold root back, so the write has to be tried with an ordinary user's
    // rights. They are taken only after the setup above is finished.
    const test::OrdinaryUser user;
    if (!user.held())
        QSKIP("this process cannot take an ordinary user's rights");
    UserDefaults defaults(path);
    defaults.setLockWait(0);
    // Gets the canonical path as its home folder. A temporary path that itself runs through a link
    // would not match the resolved folder, and "~" would not appear.
    SettingsSaveNotice notice(defaults, home);
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));

    QCOMPARE(notice.text(), text);
    // The store is destroyed with viewMode still unsaved and warns about it when the function
    // ends. The expectation has to be set before that, and the test fails if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("these changes are lost: viewMode$")));
}

void tst_SettingsSaveNotice::goesOnceARetrySavesWithoutAnotherChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    defaults.setLockWait(0);
    // Short enough for a retry to come well within the time QTRY_COMPARE waits.
    defaults.setRetryInterval(10);
    SettingsSaveNotice notice(defaults, dir.path());

    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    QCOMPARE(notice.text(), localized(QStringLiteral("settings.saveFailed.busy")));

    held.unlock();
    // No further setValue() is made, so only a retry can clear the text. QTRY_COMPARE keeps the
    // event loop running meanwhile; a plain QCOMPARE would look before any retry had its turn.
    QTRY_COMPARE(notice.text(), QString());
    // A second store on the same path reads the file afresh, which proves that the value reached
    // the disk and not just the first store's memory.
    QCOMPARE(UserDefaults(path).stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
}

QTEST_GUILESS_MAIN(tst_SettingsSaveNotice)
#include "tst_SettingsSaveNotice.moc"
