/*
 * Checks the rules that turn disk facts into what the maintenance view shows: the text, color,
 * size, action and swatch of a row, the header totals, the bar fractions and shortened folder
 * paths. The rules are free functions, so each test builds plain values and compares results, with
 * no view model to set up. Row tests fill a DiskRowFacts and pass it to several rules, which must
 * agree on one situation. Header and bar tests first derive the reclaimable bytes from the
 * measured sizes, then hand both on.
 */
#include "views/settings/DiskUsageRules.h"

#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

using TaskState = MaintenanceViewModel::TaskState;
using OptionalBytes = std::optional<qint64>;
using OptionalText = std::optional<QString>;
// These declarations let test columns hold the types; addColumn and QFETCH carry values by Qt's
// metatype system.
Q_DECLARE_METATYPE(OptionalBytes)
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(DiskRowAction)
Q_DECLARE_METATYPE(ColorToken)
Q_DECLARE_METATYPE(DiskBytes)
Q_DECLARE_METATYPE(CacheLeftovers)

class tst_DiskUsageRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and data row. Sizes are expected in English form, such as
    // "1.5 MB"; a locale with a decimal comma could give "1,5 MB".
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void row_data();
    void row();
    void cacheRowTellsWhatStays_data();
    void cacheRowTellsWhatStays();
    void categoryStyles();
    void header_data();
    void header();
    void barFractions();
    void folderPaths();
};

void tst_DiskUsageRules::row_data()
{
    // The first six columns are the facts and the last five are what the rules must answer, one
    // column for each rule called in row().
    QTest::addColumn<DiskCategoryID>("category");
    QTest::addColumn<OptionalBytes>("bytes");
    QTest::addColumn<TaskState>("state");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<ColorToken>("color");
    QTest::addColumn<QString>("size");
    QTest::addColumn<DiskRowAction>("action");
    QTest::addColumn<double>("swatch");

    using enum DiskCategoryID;
    using enum DiskRowAction;
    // Expected texts are looked up by key, so these rows check which message is chosen and keep
    // passing when its wording changes.
    const QString cacheDescription = localized(QStringLiteral("maintenance.disk.cache.desc"));
    const QString failed = localized(QStringLiteral("maintenance.disk.failed"));
    // A cleanable row in its usual situations.
    QTest::newRow("not measured yet") << cache << OptionalBytes() << TaskState::idle << false << false << false
                                      << cacheDescription << ColorToken::inkFaint << "…" << spacer << 0.8;
    // Sizes use decimal units: 1,500,000 bytes over 1,000,000 is 1.5 MB.
    QTest::newRow("measured, idle") << cache << OptionalBytes(1500000) << TaskState::idle << false << false << false
                                    << cacheDescription << ColorToken::inkFaint << "1.5 MB" << cleanButton << 0.8;
    // A measured 0 is not the same as no measurement: the size goes blank and the all-clean mark
    // replaces the button, where an unmeasured row shows "…" and a spacer.
    QTest::newRow("measured at 0") << cache << OptionalBytes(0) << TaskState::idle << false << false << false
                                   << localized(QStringLiteral("maintenance.disk.cache.empty")) << ColorToken::sageText
                                   << "" << allClean << 0.8;
    // The button gives way to the working mark, while the last measured size stays in view.
    QTest::newRow("clean-up running")
        << cache << OptionalBytes(1500000) << TaskState::running << false << false << false << cacheDescription
        << ColorToken::inkFaint << "1.5 MB" << working << 0.8;
    // Finishing a clean-up fades the swatch from 0.8 to 0.22. Being empty is not enough: the idle
    // row at 0 above keeps 0.8.
    QTest::newRow("cleaned") << cache << OptionalBytes(0) << TaskState::done << false << false << false
                             << localized(QStringLiteral("maintenance.disk.cache.done")) << ColorToken::sageText << ""
                             << allClean << 0.22;
    // A failure is a flag beside the idle state, not a state of its own, so the button is back and
    // the clean-up can be tried again.
    QTest::newRow("last clean-up failed")
        << cache << OptionalBytes(1500000) << TaskState::idle << true << false << false << failed
        << ColorToken::amberText << "1.5 MB" << cleanButton << 0.8;
    // Both failed and timedOut are set; the more exact message wins over the general one.
    QTest::newRow("last clean-up stopped at its limit")
        << oldVersions << OptionalBytes(1500000) << TaskState::idle << true << true << false
        << localized(QStringLiteral("maintenance.disk.timedOut")) << ColorToken::amberText << "1.5 MB" << cleanButton
        << 0.85;
    // A refusal also comes with failed set and likewise replaces the general message.
    QTest::newRow("the folder was refused as no cache of Homebrew's")
        << cache << OptionalBytes(1500000) << TaskState::idle << true << false << true
        << localized(QStringLiteral("maintenance.disk.refused")) << ColorToken::amberText << "1.5 MB" << cleanButton
        << 0.8;
    // Text and action are decided separately: the failure takes over the detail and its color,
    // while 0 bytes still gives the all-clean mark.
    QTest::newRow("failed and measured at 0: the failure is told")
        << imageCache << OptionalBytes(0) << TaskState::idle << true << false << false << failed
        << ColorToken::amberText << "" << allClean << 0.5;
    // The applications: never a clean-up, and 0 is a size like any other.
    QTest::newRow("applications unmeasured")
        << apps << OptionalBytes() << TaskState::idle << false << false << false
        << LocalizedStringResource::maintenanceDiskAppsDesc(3).toString() << ColorToken::inkFaint << "…" << spacer
        << 0.55;
    // A cleanable row at 0 shows no size, but the applications show "0 bytes" and get neither a
    // mark nor a button.
    QTest::newRow("applications at 0") << apps << OptionalBytes(0) << TaskState::idle << false << false << false
                                       << LocalizedStringResource::maintenanceDiskAppsDesc(3).toString()
                                       << ColorToken::inkFaint << "0 bytes" << spacer << 0.55;
    // The orphans describe themselves with the formulae, even before their size is known.
    QTest::newRow("orphans listed, unmeasured")
        << orphans << OptionalBytes() << TaskState::idle << false << false << false << "gpatch, pkg-config"
        << ColorToken::inkFaint << "…" << spacer << 0.75;
    // Listed, but their folders could not be measured: something to clean of no known size.
    QTest::newRow("orphans listed, could not be measured")
        << orphans << OptionalBytes(1) << TaskState::idle << false << false << false << "gpatch, pkg-config"
        << ColorToken::inkFaint << "Couldn't be measured" << cleanButton << 0.75;
}

void tst_DiskUsageRules::row()
{
    QFETCH(DiskCategoryID, category);
    QFETCH(OptionalBytes, bytes);
    QFETCH(TaskState, state);
    QFETCH(bool, failed);
    QFETCH(bool, timedOut);
    QFETCH(bool, refused);
    // The values are given by position, so they must follow the order of the members in
    // DiskRowFacts. The 3 is the number of applications that the expected applications text is
    // built with. The cache leftovers are not set, so these rows cover a cache where nothing stays
    // behind.
    DiskRowFacts facts{category, bytes, state, failed, timedOut, {}, 3, refused};
    // The formulae are joined in this order into "gpatch, pkg-config", the detail the orphan rows
    // expect.
    if (category == DiskCategoryID::orphans)
        facts.orphanFormulae = {QStringLiteral("gpatch"), QStringLiteral("pkg-config")};

    // QTEST fetches the expected value from the named column itself, so the last five columns have
    // no QFETCH.
    QTEST(rowDetailText(facts), "detail");
    QTEST(rowDetailColor(facts), "color");
    QTEST(rowSizeText(facts), "size");
    QTEST(rowAction(facts), "action");
    QTEST(rowSwatchOpacity(facts), "swatch");
}

void tst_DiskUsageRules::cacheRowTellsWhatStays_data()
{
    QTest::addColumn<CacheLeftovers>("leftovers");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<TaskState>("state");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<DiskRowAction>("action");

    using enum DiskRowAction;
    // Each leftover is a count and then its bytes. In the rows below, the values of CacheLeftovers
    // are, in order: whether the folder is left whole, files that are not Homebrew's, items on
    // another file system, items denied by permissions, and items that met a file system error.
    // Mounted folders are set by name.
    const CacheLeftover none;
    // Told as "3 items (12.4 MB)": 12,400,000 bytes over 1,000,000.
    const CacheLeftover users{3, 12'400'000};
    const CacheLeftover oneOfTheUsers{1, 4000};
    // One item of 0 bytes still counts as a leftover, so emptiness cannot be judged by size alone.
    const CacheLeftover mount{1, 0};
    // Before Clean Up is pressed, the row says what it will leave.
    QTest::newRow("the user's files will stay")
        << CacheLeftovers{false, users, none, none, none} << qint64(1'500'000) << TaskState::idle << false
        << "3 items (12.4 MB) will stay: not Homebrew's" << cleanButton;
    // At 0 bytes a row without leftovers would get the all-clean mark; one item that stays is
    // enough to replace it with a spacer. The text gives no size for the mount.
    QTest::newRow("a mount will stay; nothing else to clean, yet no all-clean mark")
        << CacheLeftovers{false, none, mount, none, none} << qint64(0) << TaskState::idle << false
        << "1 item will stay: on another file system" << spacer;
    // Each kind of leftover makes its own phrase, joined by " · ", with the files that are not
    // Homebrew's before the mounts. 4000 bytes is told as 4 KB.
    QTest::newRow("both will stay")
        << CacheLeftovers{false, oneOfTheUsers, {2, 0}, none, none} << qint64(1'500'000) << TaskState::idle
        << false << "1 item (4 KB) will stay: not Homebrew's · 2 items will stay: on another file system"
        << cleanButton;
    // The count also changes the words after the colon: two items are "mounted folders or files",
    // while a single one in the next row is "a mounted folder or file".
    QTest::newRow("folders bound from the same disk will stay")
        << CacheLeftovers{.mounted = {2, 0}} << qint64(0) << TaskState::idle << false
        << "2 items will stay: mounted folders or files" << spacer;
    QTest::newRow("cleaned, a folder bound from the same disk stayed")
        << CacheLeftovers{.notHomebrews = oneOfTheUsers, .mounted = mount} << qint64(0) << TaskState::done << false
        << "1 item (4 KB) wasn't removed: not Homebrew's · 1 item wasn't removed: a mounted folder or file" << spacer;
    // When the folder is left whole, one fixed text takes the place of the counted phrases, and no
    // button is offered.
    QTest::newRow("the home folder is left whole")
        << CacheLeftovers{true, none, none, none, none} << qint64(0) << TaskState::idle << false
        << localized(QStringLiteral("maintenance.disk.cache.leftWhole")) << spacer;
    // After it, the row says what stayed, never that the cache was cleared.
    QTest::newRow("cleaned, the user's files stayed")
        << CacheLeftovers{false, oneOfTheUsers, none, none, none} << qint64(0) << TaskState::done << false
        << "1 item (4 KB) wasn't removed: not Homebrew's" << spacer;
    // The verb follows each phrase's own count: 1 item "wasn't" removed, but 3 items and 2 items
    // "weren't".
    QTest::newRow("cleaned, a mount and the user's files stayed")
        << CacheLeftovers{false, users, {2, 0}, none, none} << qint64(0) << TaskState::done << false
        << "3 items (12.4 MB) weren't removed: not Homebrew's · 2 items weren't removed: on another file system"
        << spacer;
    // The state is idle, but the failed flag shows that a clean-up was tried, so the user's file
    // "wasn't removed" instead of "will stay". Failed removals come first, denied before error,
    // and then what was left on purpose. Here an item of 0 bytes does show its size, unlike a
    // mount. The button stays, as 1.5 MB is still there.
    QTest::newRow("Homebrew's files the system kept")
        << CacheLeftovers{false, oneOfTheUsers, none, {2, 3'000'000}, {1, 0}} << qint64(1'500'000) << TaskState::idle
        << true
        << "2 items (3 MB) couldn't be removed: permission denied · 1 item (0 bytes) couldn't be removed: the file "
           "system reported an error · 1 item (4 KB) wasn't removed: not Homebrew's"
        << cleanButton;
    // The one row without leftovers: both the cleared text and the all-clean mark need that.
    QTest::newRow("cleaned, nothing left") << CacheLeftovers{} << qint64(0) << TaskState::done << false
                                           << localized(QStringLiteral("maintenance.disk.cache.done")) << allClean;
}

void tst_DiskUsageRules::cacheRowTellsWhatStays()
{
    QFETCH(CacheLeftovers, leftovers);
    QFETCH(qint64, bytes);
    QFETCH(TaskState, state);
    QFETCH(bool, failed);

    // Neither timedOut nor refused is set in this table, so the detail comes from the leftovers,
    // the state and the failed flag.
    DiskRowFacts facts{DiskCategoryID::cache, bytes, state, failed, false, {}, 3, false};
    facts.cacheLeftovers = leftovers;
    QTEST(rowDetailText(facts), "detail");
    QTEST(rowAction(facts), "action");
    // Worked out here instead of in a column: leftovers turn the text amber even before a
    // clean-up. Sage fits the one row without leftovers because its cache is clean. An idle row
    // with bytes and no leftovers would be inkFaint, as in row_data, so adding one here needs
    // another expectation.
    QCOMPARE(rowDetailColor(facts), leftovers.isEmpty() ? ColorToken::sageText : ColorToken::amberText);
}

void tst_DiskUsageRules::categoryStyles()
{
    using enum DiskCategoryID;
    // The second value is the opacity that row_data expects for the swatch of this category until
    // a clean-up is done.
    QCOMPARE(diskCategoryStyle(apps), (DiskCategoryStyle{ColorToken::fixedSage, 0.55}));
    QCOMPARE(diskCategoryStyle(cache), (DiskCategoryStyle{ColorToken::fixedTerracotta, 0.8}));
    QCOMPARE(diskCategoryStyle(oldVersions), (DiskCategoryStyle{ColorToken::fixedAmber, 0.85}));
    QCOMPARE(diskCategoryStyle(orphans), (DiskCategoryStyle{ColorToken::fixedLavender, 0.75}));
    // Shares its color with the old versions, so the opacity, 0.5 against 0.85, is what tells the
    // two apart.
    QCOMPARE(diskCategoryStyle(imageCache), (DiskCategoryStyle{ColorToken::fixedAmber, 0.5}));

    // No value at all, not an empty title: the applications have no clean-up button.
    QCOMPARE(diskCleanButtonTitle(apps), OptionalText());
    QCOMPARE(diskCleanButtonTitle(cache), OptionalText(localized(QStringLiteral("maintenance.disk.clean"))));
    QCOMPARE(diskCleanButtonTitle(oldVersions), OptionalText(localized(QStringLiteral("maintenance.disk.clean"))));
    QCOMPARE(diskCleanButtonTitle(orphans), OptionalText(localized(QStringLiteral("maintenance.disk.orphans.button"))));
    QCOMPARE(diskCleanButtonTitle(imageCache),
             OptionalText(localized(QStringLiteral("maintenance.disk.imageCache.button"))));
    QCOMPARE(diskCategoryLabel(oldVersions), localized(QStringLiteral("maintenance.disk.old.label")));

    // A screen reader hears which category each button clears.
    QCOMPARE(diskCleanButtonAccessibleName(apps), QString());
    // The cache and the old versions share one visible title, so the spoken name has to add the
    // category.
    QCOMPARE(diskCleanButtonAccessibleName(cache), QStringLiteral("Clean Up Download Cache"));
    QCOMPARE(diskCleanButtonAccessibleName(orphans), QStringLiteral("Remove Unused Dependencies"));
}

void tst_DiskUsageRules::header_data()
{
    // A category missing from the map has not been measured; one present with 0 has been measured
    // and is empty.
    QTest::addColumn<DiskBytes>("bytes");
    QTest::addColumn<QString>("reclaimable");
    QTest::addColumn<OptionalText>("total");

    using enum DiskCategoryID;
    // The applications are never reclaimable, so nothing is known yet about what could be freed,
    // and no total is given.
    QTest::newRow("only the applications") << DiskBytes{{apps, 6000000000}} << "…" << OptionalText();
    // Reclaimable is cache plus orphans, 3 GB + 0; the total adds the 6 GB of applications to make
    // 9 GB.
    QTest::newRow("all measured") << DiskBytes{{apps, 6000000000}, {cache, 3000000000}, {orphans, 0}} << "3 GB"
                                  << OptionalText(LocalizedStringResource::maintenanceDiskTotal(QStringLiteral("9 GB")).toString());
    // A measured 0 is a real answer, so it is written out and a total is shown, unlike the "…" of
    // the row above.
    QTest::newRow("nothing to reclaim") << DiskBytes{{cache, 0}} << "0 bytes"
                                        << OptionalText(LocalizedStringResource::maintenanceDiskTotal(QStringLiteral("0 bytes")).toString());
    // For the orphans, 1 byte stands for "listed, but could not be measured". It must not come out
    // as a size, and with nothing else above 0 there is no total to give.
    QTest::newRow("only orphans that could not be measured")
        << DiskBytes{{cache, 0}, {oldVersions, 0}, {orphans, 1}, {imageCache, 0}} << "Size unknown" << OptionalText();
    // The applications do have a known size, so the total returns with their 6 GB while the
    // reclaimable part stays unknown.
    QTest::newRow("orphans that could not be measured beside the applications")
        << DiskBytes{{apps, 6000000000}, {cache, 0}, {orphans, 1}} << "Size unknown"
        << OptionalText(LocalizedStringResource::maintenanceDiskTotal(QStringLiteral("6 GB")).toString());
}

void tst_DiskUsageRules::header()
{
    QFETCH(DiskBytes, bytes);
    // Both texts start from the same reclaimable figure; the total also needs the map, because the
    // applications are not part of that figure.
    QTEST(diskReclaimableText(reclaimableBytes(bytes)), "reclaimable");
    QTEST(diskTotalText(reclaimableBytes(bytes), bytes), "total");
}

void tst_DiskUsageRules::barFractions()
{
    using enum DiskCategoryID;
    // The applications at 6 GB and the cache at 3 GB: two thirds and one third.
    const DiskBytes bytes{{apps, 6000000000}, {cache, 3000000000}, {oldVersions, 0}, {orphans, 0}, {imageCache, 0}};
    // 6 GB of 6 + 3 GB. QCOMPARE allows doubles a small relative error, so the division need not
    // match to the last bit.
    QCOMPARE(diskBarFraction(apps, bytes, reclaimableBytes(bytes)), 2.0 / 3.0);
    QCOMPARE(diskBarFraction(cache, bytes, reclaimableBytes(bytes)), 1.0 / 3.0);
    // A measured category of 0 bytes takes no part of the bar.
    QCOMPARE(diskBarFraction(orphans, bytes, reclaimableBytes(bytes)), 0.0);
    // With only the applications measured nothing is drawn yet.
    const DiskBytes appsOnly{{apps, 6000000000}};
    // Without this rule the applications would fill the whole bar, 6 GB of 6 GB, until the first
    // reclaimable size came in.
    QCOMPARE(diskBarFraction(apps, appsOnly, reclaimableBytes(appsOnly)), 0.0);
    // Everything at 0: no division by nothing.
    const DiskBytes empty{{apps, 0}, {cache, 0}};
    // 0.0 / 0.0 is NaN, which would be no usable width, so a total of 0 has to give 0.
    QCOMPARE(diskBarFraction(cache, empty, reclaimableBytes(empty)), 0.0);
}

void tst_DiskUsageRules::folderPaths()
{
    // The home folder is passed in, so the results do not depend on who runs the test.
    const QString home = QStringLiteral("/home/ada");
    QCOMPARE(abbreviatedFolderPath(QStringLiteral("/home/ada/.cache/Homebrew"), home), QStringLiteral("~/.cache/Homebrew"));
    // The home folder itself becomes a bare "~", with no slash after it.
    QCOMPARE(abbreviatedFolderPath(home, home), QStringLiteral("~"));
    // "/home/adam" begins with the letters of "/home/ada", so a plain prefix test would give
    // "~m/x". The match has to end at a slash or at the end of the path.
    QCOMPARE(abbreviatedFolderPath(QStringLiteral("/home/adam/x"), home), QStringLiteral("/home/adam/x"));
    // A path outside the home folder is returned unchanged.
    QCOMPARE(abbreviatedFolderPath(QStringLiteral("/home/linuxbrew/.linuxbrew/Cellar"), home),
             QStringLiteral("/home/linuxbrew/.linuxbrew/Cellar"));
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_DiskUsageRules)
#include "tst_DiskUsageRules.moc"
