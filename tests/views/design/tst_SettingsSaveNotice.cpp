#include "views/design/SettingsSaveNotice.h"

#include "OrdinaryUser.h"

#include "support/Localizable.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

using SaveFailure = std::optional<UserDefaults::SaveFailure>;
Q_DECLARE_METATYPE(SaveFailure)

class tst_SettingsSaveNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saysWhyInWordsTheUserCanActOn_data();
    void saysWhyInWordsTheUserCanActOn();
    void staysWhileSavingFailsAndGoesWithTheFirstSave();
    void namesAReadOnlySettingsFile();
    void goesOnceARetrySavesWithoutAnotherChange();
};

void tst_SettingsSaveNotice::saysWhyInWordsTheUserCanActOn_data()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("saved") << SaveFailure() << QString();
    QTest::newRow("disk full") << SaveFailure(UserDefaults::SaveFailure::diskFull)
                               << QStringLiteral("Tarnova couldn't save your settings: the disk is full. Tarnova keeps "
                                                 "your changes until it quits and tries again every few seconds to "
                                                 "save them.");
    QTest::newRow("folder not writable, in the home folder")
        << SaveFailure(UserDefaults::SaveFailure::notWritable)
        << QStringLiteral("Tarnova couldn't save your settings: the folder “~/.config/Tarnova” can't be written. "
                          "Tarnova keeps your changes until it quits and tries again every few seconds to save them.");
    QTest::newRow("the file read-only, in the home folder")
        << SaveFailure(UserDefaults::SaveFailure::fileNotWritable)
        << QStringLiteral("Tarnova couldn't save your settings: the file “~/.config/Tarnova/defaults.cbor” can't be "
                          "written. Tarnova keeps your changes until it quits and tries again every few seconds to save "
                          "them.");
    QTest::newRow("the file a mount point")
        << SaveFailure(UserDefaults::SaveFailure::mountedFile)
        << QStringLiteral("Tarnova couldn't save your settings: “~/.config/Tarnova/defaults.cbor” is a mounted file, "
                          "which can't be replaced. Tarnova keeps your changes until it quits and tries again every few "
                          "seconds to save them.");
    QTest::newRow("held by another program")
        << SaveFailure(UserDefaults::SaveFailure::busy)
        << localized(QStringLiteral("settings.saveFailed.busy"));
    QTest::newRow("anything else") << SaveFailure(UserDefaults::SaveFailure::other)
                                   << localized(QStringLiteral("settings.saveFailed"));
}

void tst_SettingsSaveNotice::saysWhyInWordsTheUserCanActOn()
{
    QFETCH(SaveFailure, failure);
    QFETCH(QString, text);
    QCOMPARE(settingsSaveNoticeText(failure, QStringLiteral("/home/ada/.config/Tarnova/defaults.cbor"),
                                    QStringLiteral("/home/ada")),
             text);
}

void tst_SettingsSaveNotice::staysWhileSavingFailsAndGoesWithTheFirstSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    defaults.setLockWait(0);
    SettingsSaveNotice notice(defaults, dir.path());
    QSignalSpy changes(&notice, &SettingsSaveNotice::textChanged);
    QCOMPARE(notice.text(), QString());

    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    QCOMPARE(notice.text(), localized(QStringLiteral("settings.saveFailed.busy")));
    // Said once, not once a change.
    QCOMPARE(changes.count(), 1);

    held.unlock();
    defaults.setValue(QStringLiteral("greedyUpdates"), true);
    QCOMPARE(notice.text(), QString());
    QCOMPARE(changes.count(), 2);
}

void tst_SettingsSaveNotice::namesAReadOnlySettingsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    }
    // The folder may be written by anyone, the file by no one.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                                  | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const test::OrdinaryUser user;
    if (!user.held())
        QSKIP("this process cannot take an ordinary user's rights");
    UserDefaults defaults(path);
    defaults.setLockWait(0);
    SettingsSaveNotice notice(defaults, dir.path());
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));

    QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::fileNotWritable);
    QCOMPARE(notice.text(),
             localized(QStringLiteral("settings.saveFailed.fileNotWritable"), {QStringLiteral("~/defaults.cbor")}));
}

void tst_SettingsSaveNotice::goesOnceARetrySavesWithoutAnotherChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    defaults.setLockWait(0);
    defaults.setRetryInterval(10);
    SettingsSaveNotice notice(defaults, dir.path());

    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    QCOMPARE(notice.text(), localized(QStringLiteral("settings.saveFailed.busy")));

    held.unlock();
    QTRY_COMPARE(notice.text(), QString());
    QCOMPARE(UserDefaults(path).stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
}

QTEST_GUILESS_MAIN(tst_SettingsSaveNotice)
#include "tst_SettingsSaveNotice.moc"
