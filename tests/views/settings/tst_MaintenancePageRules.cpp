/*
 * Pins down the plain functions that decide what the maintenance page's widgets say, in which
 * colour, and which control they show. Each table row gives the inputs, such as the freshness and
 * the task state, together with the expected result, and the test function passes them straight to
 * the rule without a model or a window. Expected sentences mostly come from the same localized
 * resources that the program uses, so these tests check which text is chosen and what is filled in
 * rather than its wording.
 */
#include "views/settings/MaintenancePageRules.h"

#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

using TaskState = MaintenanceViewModel::TaskState;
using OptionalText = std::optional<QString>;
// Custom column types have to be known to the meta-type system before addColumn() and QFETCH can
// carry them.
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(Freshness)
Q_DECLARE_METATYPE(MaintenanceWidgetAction)
Q_DECLARE_METATYPE(ColorToken)

class tst_MaintenancePageRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each row, which keeps relative dates such as "3 hours ago" in
    // English on a machine with another locale.
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void homebrewWidget_data();
    void homebrewWidget();
    void collectionWidget_data();
    void collectionWidget();
    void details();
    void detailToggle_data();
    void detailToggle();
};

void tst_MaintenancePageRules::homebrewWidget_data()
{
    QTest::addColumn<bool>("failed");
    QTest::addColumn<Freshness>("freshness");
    QTest::addColumn<TaskState>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<ColorToken>("color");
    QTest::addColumn<MaintenanceWidgetAction>("action");

    using enum MaintenanceWidgetAction;
    const QString hint = localized(QStringLiteral("maintenance.widget.homebrew.hint"));
    const QString latest = localized(QStringLiteral("maintenance.widget.homebrew.latest"));
    const QString failed = localized(QStringLiteral("maintenance.widget.homebrew.failed"));
    const QString newer = LocalizedStringResource::maintenanceWidgetHomebrewUpdateAvailable(QStringLiteral("4.7.0")).toString();
    // With nothing known and nothing running, the line is only a faint hint, yet the button is
    // still offered.
    QTest::newRow("unknown") << false << Freshness::unknown() << TaskState::idle << hint << ColorToken::inkFainter
                             << button;
    QTest::newRow("current: the up-to-date pill") << false << Freshness::current() << TaskState::idle << latest
                                                  << ColorToken::sageText << upToDate;
    // The version inside the freshness value has to reach the sentence: 4.7.0 goes in and the text
    // made for 4.7.0 is expected.
    QTest::newRow("newer release") << false << Freshness::updateAvailable(QStringLiteral("4.7.0")) << TaskState::idle
                                   << newer << ColorToken::amberText << button;
    // The line and the control are chosen apart: failed, yet current.
    QTest::newRow("failed while current") << true << Freshness::current() << TaskState::idle << failed
                                          << ColorToken::amberText << upToDate;
    // A running task changes the control only. The status line takes no task state, so it goes on
    // naming the newer release.
    QTest::newRow("running") << false << Freshness::updateAvailable(QStringLiteral("4.7.0")) << TaskState::running
                             << newer << ColorToken::amberText << working;
    // A finished task outranks the freshness: current and idle gives `upToDate`, current and done
    // gives `done`.
    QTest::newRow("done") << false << Freshness::current() << TaskState::done << latest << ColorToken::sageText << done;
}

void tst_MaintenancePageRules::homebrewWidget()
{
    QFETCH(bool, failed);
    QFETCH(Freshness, freshness);
    QFETCH(TaskState, state);
    QFETCH(QString, status);
    QFETCH(ColorToken, color);
    // Text and colour are compared as one value. The parentheses around it keep the comma inside
    // the braces from splitting the macro's arguments.
    QCOMPARE(homebrewStatusLine(failed, freshness), (MaintenanceStatusLine{status, color}));
    // QTEST fetches the expected value from the "action" column itself, which is why that column
    // has no QFETCH above.
    QTEST(homebrewWidgetAction(state, freshness), "action");
}

void tst_MaintenancePageRules::collectionWidget_data()
{
    QTest::addColumn<Freshness>("freshness");
    QTest::addColumn<TaskState>("state");
    QTest::addColumn<OptionalText>("releaseTag");
    QTest::addColumn<QString>("status");
    QTest::addColumn<ColorToken>("color");
    QTest::addColumn<MaintenanceWidgetAction>("action");

    using enum MaintenanceWidgetAction;
    // This 12 has to match the count that `collectionWidget` passes to the rule.
    const QString count = LocalizedStringResource::maintenanceWidgetSyncMeta(12).toString();
    QTest::newRow("unknown: the installed count") << Freshness::unknown() << TaskState::idle << OptionalText() << count
                                                  << ColorToken::inkFainter << button;
    // Unlike the Homebrew line, this one does depend on the task state: the text stays the
    // installed count, but its colour goes from faint to sage once the state is done.
    QTest::newRow("unknown after a sync: in sage") << Freshness::unknown() << TaskState::done << OptionalText()
                                                   << count << ColorToken::sageText << done;
    QTest::newRow("current") << Freshness::current() << TaskState::idle << OptionalText(QStringLiteral("v2026.03.01"))
                             << LocalizedStringResource::maintenanceWidgetSyncLatest(QStringLiteral("v2026.03.01")).toString()
                             << ColorToken::sageText << upToDate;
    // A missing tag counts as an empty one in the sentence; the colour and the pill stay those of
    // a current collection.
    QTest::newRow("current without a release tag")
        << Freshness::current() << TaskState::idle << OptionalText()
        << LocalizedStringResource::maintenanceWidgetSyncLatest(QString()).toString() << ColorToken::sageText << upToDate;
    // The line names the newer release, 2026.03.08, and not the release tag passed beside it,
    // v2026.03.01.
    QTest::newRow("newer release") << Freshness::updateAvailable(QStringLiteral("2026.03.08")) << TaskState::running
                                   << OptionalText(QStringLiteral("v2026.03.01"))
                                   << LocalizedStringResource::maintenanceWidgetSyncUpdateAvailable(
                                          QStringLiteral("2026.03.08"))
                                          .toString()
                                   << ColorToken::amberText << working;
}

void tst_MaintenancePageRules::collectionWidget()
{
    QFETCH(Freshness, freshness);
    QFETCH(TaskState, state);
    QFETCH(OptionalText, releaseTag);
    QFETCH(QString, status);
    QFETCH(ColorToken, color);
    QCOMPARE(collectionStatusLine(freshness, state, 12, releaseTag), (MaintenanceStatusLine{status, color}));
    QTEST(collectionWidgetAction(state, freshness), "action");
}

void tst_MaintenancePageRules::details()
{
    QCOMPARE(homebrewWidgetDetail(QStringLiteral("4.6.3"), QStringLiteral("/home/linuxbrew/.linuxbrew"), false),
             LocalizedStringResource::maintenanceWidgetHomebrewDetail(QStringLiteral("4.6.3"),
                                                                     QStringLiteral("/home/linuxbrew/.linuxbrew"))
                 .toString());
    // A known version with no prefix still gives the full sentence, with a question mark in the
    // prefix's place.
    QCOMPARE(homebrewWidgetDetail(QStringLiteral("4.6.3"), std::nullopt, false),
             LocalizedStringResource::maintenanceWidgetHomebrewDetail(QStringLiteral("4.6.3"), QStringLiteral("?"))
                 .toString());
    QCOMPARE(homebrewWidgetDetail(std::nullopt, QStringLiteral("/opt/homebrew"), false),
             localized(QStringLiteral("maintenance.widget.homebrew.missing")));
    // While `brew` is being looked for, it is not said to be missing.
    QCOMPARE(homebrewWidgetDetail(std::nullopt, QStringLiteral("/opt/homebrew"), true),
             localized(QStringLiteral("maintenance.widget.homebrew.checking")));
    // The flag for a search in progress matters only while no version is known; with 4.6.3 at hand
    // the usual detail is shown.
    QCOMPARE(homebrewWidgetDetail(QStringLiteral("4.6.3"), std::nullopt, true),
             LocalizedStringResource::maintenanceWidgetHomebrewDetail(QStringLiteral("4.6.3"), QStringLiteral("?"))
                 .toString());
    // The update needs both a known version and the second argument false; either one failing
    // disables it.
    QVERIFY(homebrewUpdateEnabled(QStringLiteral("4.6.3"), false));
    QVERIFY(!homebrewUpdateEnabled(QStringLiteral("4.6.3"), true));
    QVERIFY(!homebrewUpdateEnabled(std::nullopt, false));

    // The present is passed in, so the age is exact: 3 * 3600 seconds before 12:00 is 09:00, which
    // reads as three hours ago.
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    QCOMPARE(collectionWidgetDetail(std::nullopt, now), localized(QStringLiteral("maintenance.widget.sync.never")));
    QCOMPARE(collectionWidgetDetail(now.addSecs(-3 * 3600), now),
             LocalizedStringResource::maintenanceWidgetSyncDetail(QStringLiteral("3 hours ago")).toString());
}

void tst_MaintenancePageRules::detailToggle_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("toggle");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("four lines") << "a\nb\nc\nd" << false;
    // Split at the line breaks this text has eight pieces, but only four hold anything, so blank
    // lines must not count towards the limit of four.
    QTest::newRow("four lines with blank ones between") << "a\n\nb\n\nc\n\nd\n" << false;
    QTest::newRow("five lines") << "a\nb\nc\nd\ne" << true;
}

void tst_MaintenancePageRules::detailToggle()
{
    QFETCH(QString, detail);
    QTEST(checkDetailNeedsToggle(detail), "toggle");
}

// The rules need no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_MaintenancePageRules)
#include "tst_MaintenancePageRules.moc"
