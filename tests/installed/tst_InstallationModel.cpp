/*
 * Checks the small value types that describe installed casks: the texts of an installation source,
 * name sets drawn from detected applications, the state of a cask and whether it can be
 * uninstalled. Values are built in place, passed to one function or accessor, and compared with
 * literal results. Several checks guard equality and hashing, since a field left out there would
 * let a change pass unnoticed. The tests do not depend on one another.
 */
#include "installed/CaskInstallationIndex.h"
#include "installed/CaskLocalState.h"
#include "installed/DetectedApplication.h"
#include "installed/InstallationCatalogRegistration.h"
#include "installed/LocalCaskInstallation.h"
#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

namespace {

// The path is built from the name alone, so an application with direct set to false still has a
// path right under /Applications. Nesting is expressed by the flag, not by the path. Without an
// identifier argument the field stays unset, which is not the same as empty.
DetectedApplication application(const QString& bundleName, bool isMacAppStore, bool direct,
                                std::optional<QString> identifier = std::nullopt)
{
    DetectedApplication app;
    app.url = QStringLiteral("/Applications/") + bundleName;
    app.bundleName = bundleName;
    app.bundleIdentifier = std::move(identifier);
    app.isMacAppStore = isMacAppStore;
    app.isDirectlyInApplicationDirectory = direct;
    return app;
}

} // namespace

class tst_InstallationModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installationSourceRawValues_data();
    void installationSourceRawValues();
    void installationSourceLabels();
    void applicationViews();
    void macAppStoreIdentifiersShareTheirBundleName();
    void detectedApplicationEqualityCoversDates();
    void hasExternalInstallation_data();
    void hasExternalInstallation();
    void uninstallAvailabilityReasons();
    void emptyValues();
};

// The first five rows pair each source with its exact text, the remaining ones hold texts that
// must be refused.
void tst_InstallationModel::installationSourceRawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<CaskInstallationSource>>("expected");
    QTest::newRow("homebrew") << "Homebrew" << std::optional(CaskInstallationSource::homebrew);
    QTest::newRow("mac app store") << "Mac App Store" << std::optional(CaskInstallationSource::macAppStore);
    QTest::newRow("external application")
        << "External application" << std::optional(CaskInstallationSource::externalApplication);
    QTest::newRow("package installer") << "Package installer" << std::optional(CaskInstallationSource::packageInstaller);
    QTest::newRow("external executable")
        << "External executable" << std::optional(CaskInstallationSource::externalExecutable);
    // Parsing accepts the text of a source, not the name of its enumerator.
    QTest::newRow("case name, lower case") << "homebrew" << std::optional<CaskInstallationSource>();
    // Only the capital A differs from an accepted text; nothing is folded to lower case.
    QTest::newRow("other capitalisation") << "External Application" << std::optional<CaskInstallationSource>();
    // Input is not trimmed before it is compared.
    QTest::newRow("trailing space") << "Homebrew " << std::optional<CaskInstallationSource>();
    QTest::newRow("empty") << "" << std::optional<CaskInstallationSource>();
}

void tst_InstallationModel::installationSourceRawValues()
{
    QFETCH(QString, raw);
    QFETCH(std::optional<CaskInstallationSource>, expected);
    QCOMPARE(caskInstallationSourceFromRaw(raw), expected);
    // Checks the way back too, so that a text that was read is written unchanged. Rows that expect
    // nothing have no value to convert, and reading an empty optional would be undefined.
    if (expected)
        QCOMPARE(rawValue(*expected), raw);
}

void tst_InstallationModel::installationSourceLabels()
{
    // The product names stay as they are even where the table would translate them.
    LocalizationTable::Override table({{QStringLiteral("Homebrew"), QStringLiteral("HB")},
                                       {QStringLiteral("External application"), QStringLiteral("Andere App")}});
    QCOMPARE(localizedName(CaskInstallationSource::homebrew), QStringLiteral("Homebrew"));
    QCOMPARE(localizedName(CaskInstallationSource::macAppStore), QStringLiteral("Mac App Store"));
    // This source does go through the table, which also proves that the override is in effect for
    // the check on Homebrew above.
    QCOMPARE(localizedName(CaskInstallationSource::externalApplication), QStringLiteral("Andere App"));
    // The table has no entry for this text, so it comes back as it is.
    QCOMPARE(localizedName(CaskInstallationSource::packageInstaller), QStringLiteral("Package installer"));
}

void tst_InstallationModel::applicationViews()
{
    // The four combinations of store and folder flags, once each. None has an identifier.
    const QList<DetectedApplication> applications{
        application(QStringLiteral("Store.app"), true, true),
        application(QStringLiteral("Nested.app"), false, false),
        application(QStringLiteral("Direct.app"), false, true),
        application(QStringLiteral("NestedStore.app"), true, false),
    };
    // External means both: not from the store and directly in the application folder. Nested.app
    // fails the second condition.
    QCOMPARE(externalAppNames(applications), QSet<QString>{QStringLiteral("Direct.app")});
    // Here the folder does not matter, which brings Nested.app back in.
    QCOMPARE(nonMacAppStoreAppNames(applications),
             (QSet<QString>{QStringLiteral("Direct.app"), QStringLiteral("Nested.app")}));
    QCOMPARE(macAppStoreAppNames(applications),
             (QSet<QString>{QStringLiteral("Store.app"), QStringLiteral("NestedStore.app")}));
    // Two store applications are present, but without an identifier they do not even leave an
    // empty entry.
    QVERIFY(macAppStoreBundleIdentifiers(applications).isEmpty());
}

void tst_InstallationModel::macAppStoreIdentifiersShareTheirBundleName()
{
    // Both Pages.app entries belong to the store and have different identifiers, so they are
    // gathered in one set under the shared name. Keynote.app lacks an identifier and Other.app is
    // not from the store; neither gets a key.
    const QList<DetectedApplication> applications{
        application(QStringLiteral("Pages.app"), true, true, QStringLiteral("com.apple.iWork.Pages")),
        application(QStringLiteral("Pages.app"), true, false, QStringLiteral("com.apple.Pages")),
        application(QStringLiteral("Keynote.app"), true, true),
        application(QStringLiteral("Other.app"), false, true, QStringLiteral("com.example.other")),
    };
    const QHash<QString, QSet<QString>> expected{
        {QStringLiteral("Pages.app"), {QStringLiteral("com.apple.iWork.Pages"), QStringLiteral("com.apple.Pages")}}};
    QCOMPARE(macAppStoreBundleIdentifiers(applications), expected);
}

void tst_InstallationModel::detectedApplicationEqualityCoversDates()
{
    DetectedApplication first = application(QStringLiteral("Foo.app"), false, true);
    first.lastUpdatedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    DetectedApplication second = first;
    QCOMPARE(first, second);
    // Equal values must have equal hashes, or a lookup in a QHash or QSet could miss an entry that
    // is there.
    QCOMPARE(qHash(first), qHash(second));

    // One second is the only difference, so both checks that follow fail if the date is left out.
    second.lastUpdatedAt = first.lastUpdatedAt->addSecs(1);
    QVERIFY(first != second);
    // Hash tables would tolerate equal hashes for different values. The check is stricter to show
    // that the date goes into the hash.
    QVERIFY(qHash(first) != qHash(second));

    DetectedApplication withoutIdentifier = first;
    DetectedApplication withEmptyIdentifier = first;
    // Assigning an empty string sets the optional. An application without an identifier and one
    // with an empty identifier must stay apart, in equality and in the hash.
    withEmptyIdentifier.bundleIdentifier = QString();
    QVERIFY(withoutIdentifier != withEmptyIdentifier);
    QVERIFY(qHash(withoutIdentifier) != qHash(withEmptyIdentifier));
}

// Of the sources, only an external application and a package installer count as external
// installations. An external executable does not, despite its name, and neither does a missing
// source.
void tst_InstallationModel::hasExternalInstallation_data()
{
    QTest::addColumn<std::optional<CaskInstallationSource>>("source");
    QTest::addColumn<bool>("expected");
    QTest::newRow("none") << std::optional<CaskInstallationSource>() << false;
    QTest::newRow("homebrew") << std::optional(CaskInstallationSource::homebrew) << false;
    QTest::newRow("mac app store") << std::optional(CaskInstallationSource::macAppStore) << false;
    QTest::newRow("external application") << std::optional(CaskInstallationSource::externalApplication) << true;
    QTest::newRow("package installer") << std::optional(CaskInstallationSource::packageInstaller) << true;
    QTest::newRow("external executable") << std::optional(CaskInstallationSource::externalExecutable) << false;
}

void tst_InstallationModel::hasExternalInstallation()
{
    QFETCH(std::optional<CaskInstallationSource>, source);
    QFETCH(bool, expected);
    // The other fields keep their defaults, so the source alone decides the answer.
    CaskLocalState state;
    state.installationSource = source;
    QCOMPARE(state.hasExternalInstallation(), expected);
}

void tst_InstallationModel::uninstallAvailabilityReasons()
{
    // A state that nobody has filled in says that uninstalling does not apply, rather than that it
    // is available.
    QCOMPARE(CaskLocalState().uninstallAvailability, CaskUninstallAvailability::notApplicable());
    QVERIFY(CaskUninstallAvailability::available().isAvailable());
    QCOMPARE(CaskUninstallAvailability::available().unavailableReason(), std::nullopt);

    QCOMPARE(CaskUninstallAvailability::unavailableUntilAdopted().unavailableReason(),
             QStringLiteral("Adopt this app first so Tarnova can manage/uninstall it."));

    // The path is part of the value: it appears in the reason shown, and two values with different
    // paths are unequal.
    const auto tool = CaskUninstallAvailability::unavailableExternalTool(QStringLiteral("/usr/local/bin/foo"));
    QVERIFY(tool.unavailableReason()->contains(QStringLiteral("/usr/local/bin/foo")));
    QVERIFY(tool != CaskUninstallAvailability::unavailableExternalTool(QStringLiteral("/opt/bin/foo")));

    const auto store = CaskUninstallAvailability::unavailableFromMacAppStore();
    QVERIFY(!store.unavailableReason()->isEmpty());
    // The reason has to be readable text and not the bare key under which a text would be looked
    // up.
    QVERIFY(store.unavailableReason() != QStringLiteral("state.uninstall.masInstalled"));
}

void tst_InstallationModel::emptyValues()
{
    // The named empty value and a default-built one must be interchangeable in comparisons.
    QCOMPARE(CaskInstallationCatalog::empty(), CaskInstallationCatalog());
    QCOMPARE(CaskInstallationIndex::empty(), CaskInstallationIndex());

    LocalCaskInstallation installation{QStringLiteral("foo"), QStringLiteral("1.0"), {}, {}, {}, false};
    // The identity is the token alone, without the version.
    QCOMPARE(installation.id(), QStringLiteral("foo"));
    LocalCaskInstallation zombie = installation;
    // Both records share token and version, so the zombie flag has to take part in equality.
    zombie.isZombie = true;
    QVERIFY(installation != zombie);
}

QTEST_GUILESS_MAIN(tst_InstallationModel)
#include "tst_InstallationModel.moc"
