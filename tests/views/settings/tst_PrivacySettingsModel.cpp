/*
 * Checks how the model turns a change of consent into a stored value, calls to its adapters and a
 * change signal. A Recorder supplies callbacks that write to one shared list, so a test can
 * compare both which calls came and in what order. init() runs before each test function and each
 * data row and gives it a defaults path in a new temporary folder, so consents stored by one row
 * do not reach the next.
 */
#include "views/settings/PrivacySettingsModel.h"

#include "support/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

namespace {

// The adapters' side of a change of consent, as one list of calls in order.
struct Recorder {
    // The callbacks hold this Recorder by address, so it must outlive the model and stay where it
    // is; the tests declare it before the model, which is therefore destroyed first.
    ConsentEffects effects()
    {
        return {[this](bool enabled) { calls.append(QStringLiteral("analytics client %1").arg(enabled ? "on" : "off")); },
                [this] { calls.append(QStringLiteral("crash reporter")); },
                [this](const QString& name, const StringDictionary& parameters) {
                    // Only the number of parameters is kept: an event without any reads "event
                    // Settings.analyticsEnabled 0".
                    calls.append(QStringLiteral("event %1 %2").arg(name).arg(parameters.size()));
                }};
    }
    QStringList calls;
};

} // namespace

class tst_PrivacySettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void consentsAreGivenUntilChosen();
    void switchingAConsent_data();
    void switchingAConsent();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<UserDefaults> defaults_;
};

void tst_PrivacySettingsModel::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // The path is taken from the folder, so the folder has to be made first.
    defaults_ = std::make_unique<UserDefaults>(dir_->filePath(QStringLiteral("defaults.plist")));
}

void tst_PrivacySettingsModel::consentsAreGivenUntilChosen()
{
    Recorder recorder;
    PrivacySettingsModel model(*defaults_, recorder.effects());
    QVERIFY(model.analyticsEnabled());
    QVERIFY(model.crashReportingEnabled());
    // A value that is no Boolean counts as never chosen.
    defaults_->setValue(PrivacySettingsModel::analyticsKey, QStringLiteral("no"));
    QVERIFY(model.analyticsEnabled());
    // Building the model and reading its consents must tell the adapters nothing; only a change
    // does.
    QVERIFY(recorder.calls.isEmpty());
}

void tst_PrivacySettingsModel::switchingAConsent_data()
{
    QTest::addColumn<QString>("consent");
    QTest::addColumn<QList<bool>>("values");
    QTest::addColumn<QStringList>("calls");
    // The client is told the stored consent first, then the crash reporter
    // (which carries the analytics entries) is reconfigured, and only a
    // consent given records an event.
    QTest::newRow("analytics off, on") << "analytics" << QList<bool>{false, true}
                                       << QStringList{"analytics client off", "crash reporter", "analytics client on",
                                                      "crash reporter", "event Settings.analyticsEnabled 0"};
    // Nothing is stored yet and an unset consent reads as true, so setting true is no change and
    // must make no call.
    QTest::newRow("analytics set to what it is") << "analytics" << QList<bool>{true} << QStringList{};
    QTest::newRow("crash reports off") << "crash" << QList<bool>{false} << QStringList{"crash reporter"};
    QTest::newRow("crash reports off, on") << "crash" << QList<bool>{false, true}
                                           << QStringList{"crash reporter", "crash reporter"};
}

void tst_PrivacySettingsModel::switchingAConsent()
{
    QFETCH(QString, consent);
    QFETCH(QList<bool>, values);
    QFETCH(QStringList, calls);
    Recorder recorder;
    PrivacySettingsModel model(*defaults_, recorder.effects());
    const bool analytics = consent == QLatin1String("analytics");
    QSignalSpy changes(&model, analytics ? &PrivacySettingsModel::analyticsEnabledChanged
                                         : &PrivacySettingsModel::crashReportingEnabledChanged);
    for (bool value : values) {
        if (analytics)
            model.setAnalyticsEnabled(value);
        else
            model.setCrashReportingEnabled(value);
        // Stored before the adapters hear of it.
        QCOMPARE(defaults_->boolValue(analytics ? PrivacySettingsModel::analyticsKey
                                                : PrivacySettingsModel::crashReportingKey)
                     .value_or(true),
                 value);
    }
    QCOMPARE(recorder.calls, calls);
    // Where a row expects calls, each value differs from the one before it, counting from true, so
    // there is one signal per value: off, on gives 2.
    QCOMPARE(changes.size(), calls.isEmpty() ? 0 : values.size());
}

QTEST_GUILESS_MAIN(tst_PrivacySettingsModel)
#include "tst_PrivacySettingsModel.moc"
