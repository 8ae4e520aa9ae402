/*
 * Checks the state the resolver derives for one cask from a snapshot of what a scan found: where
 * it was installed from, its version, and whether it can be opened, updated, adopted or
 * uninstalled. Found writes such snapshots by hand in short chains, the cask builders supply three
 * kinds of cask, and state() spells out the expected result. Most of these checks never touch the
 * disk; the two about application paths build real bundles in a temporary folder. Two switches
 * shape many rows: whether the token is in the snapshot's index, and whether a catalogue is
 * registered. With them the resolver reads prepared answers, and without them it searches the
 * detected applications and tools itself.
 */
#include "installed/CaskLocalStateResolver.h"

#include "CaskBuilders.h"
#include "DetectedApplications.h"
#include "InstalledTrees.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

using Source = CaskInstallationSource;
using Relationship = CaskAdoptionVersionRelationship;
using Execution = CaskAdoptionExecution;
using OptionalText = std::optional<QString>;

namespace {

// The editor cask lists this identifier in its uninstall stanza and the detected applications
// carry it, so rows can match or miss on the identifier as well as the name.
const QString editorId = QStringLiteral("com.example.editor");

// A snapshot written down by what the scan would have found.
struct Found {
    InstallationSnapshot snapshot;

    // The receipt is filled by position, with the two unset optionals between version and names.
    // The zombie flag here belongs to the receipt and is separate from the mark set by
    // verifiedZombie(). A second call for the same token replaces the first.
    Found& homebrew(const QString& token, const QString& version, const QStringList& names = {}, bool zombie = false)
    {
        snapshot.installedCasks.insert(token, {token, version, std::nullopt, std::nullopt, names, zombie});
        return *this;
    }
    // Adds the tokens to the index without saying that anything was found for them. For such a
    // token a missing index entry is then an answer in itself, and no search follows.
    Found& indexed(const QStringList& tokens)
    {
        for (const QString& token : tokens)
            snapshot.installationIndex.catalogTokens.insert(token);
        return *this;
    }
    // Keeps the list and the table by bundle name in step, since both describe the same
    // applications. Filling just one would give a snapshot that contradicts itself.
    Found& detected(const DetectedApplication& application)
    {
        ApplicationInstallationSnapshot& applications = snapshot.applications;
        applications.detectedApplications.append(application);
        applications.detectedApplicationsByBundleName[application.bundleName].append(application);
        // Store copies are recorded a second time by name and identifier. One without an
        // identifier leaves its name alone in the first set and adds nothing to the second.
        if (application.isMacAppStore) {
            applications.macAppStoreAppNames.insert(application.bundleName);
            if (application.bundleIdentifier)
                applications.macAppStoreBundleIdentifiers[application.bundleName].insert(*application.bundleIdentifier);
        }
        return *this;
    }
    // An owner is also a detected application, so it is entered as both. Chained with fromStore()
    // for one cask, this leaves two detected applications under the same bundle name.
    Found& owned(const QString& token, const DetectedApplication& application)
    {
        detected(application);
        snapshot.applications.externalApplicationOwners.insert(token, application);
        return *this;
    }
    // The match goes into the index, so the rows that use this also call indexed() for the token.
    Found& fromStore(const QString& token, const DetectedApplication& application)
    {
        detected(application);
        snapshot.installationIndex.macAppStoreApplications.insert(token, application);
        return *this;
    }
    // Without an application only the installed names are recorded, which describes a package
    // whose application was not located.
    Found& package(const QString& token, const QStringList& names, std::optional<DetectedApplication> application = {})
    {
        snapshot.externalPackageInstallations.insert(token, {names});
        if (application) {
            detected(*application);
            snapshot.applications.externalPackageApplicationOwners.insert(token, *application);
        }
        return *this;
    }
    // The path is stored under the tool's name, and in the index only if a token is given. Leaving
    // the token out lets a row show a tool that was scanned but not indexed for its cask.
    Found& tool(const QString& name, const QString& path, const OptionalText& indexedToken = std::nullopt)
    {
        snapshot.externalBinaryPaths.insert(name, path);
        if (indexedToken)
            snapshot.installationIndex.externalCLIPaths.insert(*indexedToken, path);
        return *this;
    }
    Found& launchable(const QString& token)
    {
        snapshot.installationIndex.launchableHomebrewTokens.insert(token);
        return *this;
    }
    // This is the index's own mark. The rows show that a cask is reported as a left-over when the
    // receipt flag, this mark and the indexed token come together.
    Found& verifiedZombie(const QString& token)
    {
        snapshot.installationIndex.verifiedZombieTokens.insert(token);
        return *this;
    }
};

// The default version carries a build part after the comma. Plans are expected to use 2.0, so the
// cut is exercised by each row that has a plan.
Cask editorCask(const QString& version = QStringLiteral("2.0,100"))
{
    return cask(QStringLiteral("editor"), {QStringLiteral("Editor")},
                QList{appStanza({QStringLiteral("Editor.app")}), uninstallStanza({}, {editorId})}, version);
}

// A cask that installs through a package and has no app stanza, which leads the resolver to plans
// for a package and not for an application.
Cask suiteCask()
{
    return cask(QStringLiteral("suite"), {QStringLiteral("Suite")},
                QList{pkgStanza(), uninstallStanza({QStringLiteral("com.example.suite.pkg")})},
                QStringLiteral("4.0"));
}

Cask toolCask()
{
    return cask(QStringLiteral("tool"), {QStringLiteral("Tool")}, QList{binaryStanza({QStringLiteral("tool")})});
}

// Sets the fields most rows care about and leaves the others at their defaults. Since states are
// compared whole, a row also claims that there is no update, no left-over and no tool path unless
// it says otherwise.
CaskLocalState state(std::optional<Source> source, CaskUninstallAvailability uninstall, bool canOpen = false,
                     OptionalText externalVersion = std::nullopt, std::optional<CaskAdoptionPlan> plan = std::nullopt)
{
    CaskLocalState result;
    result.installationSource = source;
    result.externalVersion = externalVersion;
    result.adoptionPlan = plan;
    result.uninstallAvailability = uninstall;
    result.canOpen = canOpen;
    return result;
}

// Works on its own copy, so the state passed in is not changed.
CaskLocalState updated(CaskLocalState value, bool update = true, bool zombie = false)
{
    value.hasAvailableUpdate = update;
    value.isZombie = zombie;
    return value;
}

// Expected plans come from the same make() the resolver may be measured against, so a wrong rule
// inside it would not show in the resolve rows. The adoptionPlans table states the outcomes
// outright for that reason.
CaskAdoptionPlan plan(CaskAdoptionArtifact artifact, OptionalText installed, const QString& homebrew,
                      OptionalText blocking = std::nullopt)
{
    return CaskAdoptionPlan::make(artifact, installed, homebrew, blocking);
}

const CaskUninstallAvailability available = CaskUninstallAvailability::available();
const CaskUninstallAvailability notApplicable = CaskUninstallAvailability::notApplicable();

} // namespace

// Slots without a _data partner, findApplicationURL and applicationURL, run once and need the file
// system.
class tst_CaskLocalStateResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolve_data();
    void resolve();
    void adoptionPlans_data();
    void adoptionPlans();
    void updates_data();
    void updates();
    void versionPrefix_data();
    void versionPrefix();
    void findApplicationURL();
    void applicationURL();
};

void tst_CaskLocalStateResolver::resolve_data()
{
    QTest::addColumn<Cask>("cask");
    QTest::addColumn<InstallationSnapshot>("snapshot");
    QTest::addColumn<bool>("registered");
    // The third column tells the resolver whether a catalogue is registered, which decides if it
    // may match applications to the cask by itself.
    QTest::addColumn<CaskLocalState>("expected");

    // All three casks are indexed together, so a row cannot pass merely because its own token is
    // the only one known.
    const QStringList all{u"editor"_qs, u"suite"_qs, u"tool"_qs};
    const CaskUninstallAvailability adoptFirst = CaskUninstallAvailability::unavailableUntilAdopted();
    const CaskUninstallAvailability fromStoreText = CaskUninstallAvailability::unavailableFromMacAppStore();
    const DetectedApplication editorApp = app(u"/A/Editor.app"_qs, {editorId, u"2.0"_qs});
    const DetectedApplication storeCopy = app(u"/A/Editor.app"_qs, {editorId, u"1.8"_qs, true, true});
    // The cask's version is 2.0,100, and the plan is expected to hold the part before the comma.
    const auto appPlan = [](OptionalText installed) {
        return plan(CaskAdoptionArtifact::applicationBundle, installed, u"2.0"_qs);
    };

    QTest::newRow("nothing found") << editorCask() << Found().indexed(all).snapshot << true
                                   << state(std::nullopt, notApplicable);
    // Installed 2.0,99 and catalogue 2.0,100 share the prefix 2.0, so the expected state has no
    // update.
    QTest::newRow("Homebrew, launchable")
        << editorCask() << Found().indexed(all).homebrew(u"editor"_qs, u"2.0,99"_qs).launchable(u"editor"_qs).snapshot
        << true << state(Source::homebrew, available, true);
    // The cask itself lists Editor.app, which was not found. The application can be opened because
    // the receipt's name is looked up among the detected ones.
    QTest::newRow("Homebrew, not indexed, opened by its receipt's name")
        << editorCask()
        << Found().homebrew(u"editor"_qs, u"2.0"_qs, {u"Editor Renamed.app"_qs})
               .detected(app(u"/A/Editor Renamed.app"_qs))
               .snapshot
        << true << state(Source::homebrew, available, true);
    // Homebrew stays the source although a store copy matches too. The copy still supplies the
    // external version and makes the cask openable, but there is no adoption plan.
    QTest::newRow("Homebrew, also matched from the store while not indexed")
        << editorCask() << Found().homebrew(u"editor"_qs, u"2.0"_qs).detected(storeCopy).snapshot << true
        << state(Source::homebrew, available, true, u"1.8"_qs);
    // Versions 1.0 and 2.0 differ, which would normally be an update. A left-over gets none, since
    // nothing is installed that could be updated, and it cannot be opened.
    QTest::newRow("Homebrew left-over, verified")
        << editorCask()
        << Found().indexed(all).homebrew(u"editor"_qs, u"1.0"_qs, {}, true).verifiedZombie(u"editor"_qs).snapshot
        << true << updated(state(Source::homebrew, available), false, true);
    // The same findings without the index entry: the verified mark is not consulted, so the cask
    // looks like an ordinary Homebrew installation without an update.
    QTest::newRow("Homebrew left-over, not indexed")
        << editorCask() << Found().homebrew(u"editor"_qs, u"1.0"_qs, {}, true).verifiedZombie(u"editor"_qs).snapshot
        << true << state(Source::homebrew, available);
    QTest::newRow("owned application")
        << editorCask() << Found().indexed(all).owned(u"editor"_qs, editorApp).snapshot << true
        << state(Source::externalApplication, adoptFirst, true, u"2.0"_qs, appPlan(u"2.0"_qs));
    // A store copy gets no adoption plan, and its uninstall reason points to the store instead of
    // to adoption.
    QTest::newRow("from the store") << editorCask() << Found().indexed(all).fromStore(u"editor"_qs, storeCopy).snapshot
                                    << true << state(Source::macAppStore, fromStoreText, true, u"1.8"_qs);
    // The store decides the source, and so there is still no plan. The owned application decides
    // the rest: version 2.0 instead of 1.8, and the reason that asks for adoption first.
    QTest::newRow("from the store and owned: adoption text for uninstalling")
        << editorCask() << Found().indexed(all).fromStore(u"editor"_qs, storeCopy).owned(u"editor"_qs, editorApp).snapshot
        << true << state(Source::macAppStore, adoptFirst, true, u"2.0"_qs);
    // There is no index entry to read, so the copy is matched from the detected applications by
    // name and identifier.
    QTest::newRow("store copy found by search when not indexed")
        << editorCask() << Found().detected(storeCopy).snapshot << true
        << state(Source::macAppStore, fromStoreText, true, u"1.8"_qs);
    // The name fits but there is no identifier to confirm it, and a name alone does not tie a
    // store copy to the cask.
    QTest::newRow("store copy without identifier is not the cask's")
        << editorCask() << Found().detected(app(u"/A/Editor.app"_qs, {std::nullopt, u"1.8"_qs, true, true})).snapshot
        << false << state(std::nullopt, notApplicable);
    // Two versions compete here: the package's own application says 3.0 and the owned one 4.0. The
    // owned version wins both in the state and in the plan, which turns an update into an equal
    // version.
    QTest::newRow("package with an owned application: the owned version")
        << suiteCask()
        << Found()
               .indexed(all)
               .package(u"suite"_qs, {u"Suite.app"_qs}, app(u"/A/Suite/Suite.app"_qs, {std::nullopt, u"3.0"_qs, false}))
               .owned(u"suite"_qs, app(u"/A/Suite.app"_qs, {u"com.example.suite"_qs, u"4.0"_qs}))
               .snapshot
        << true
        << state(Source::packageInstaller, adoptFirst, true, u"4.0"_qs,
                 plan(CaskAdoptionArtifact::packageInstaller, u"4.0"_qs, u"4.0"_qs));
    // The application can be opened although its version is unknown. The plan is made with an
    // unset version, so its relationship is unknown.
    QTest::newRow("package without application version")
        << suiteCask() << Found().indexed(all).package(u"suite"_qs, {u"Suite.app"_qs}, app(u"/A/Suite.app"_qs)).snapshot
        << true
        << state(Source::packageInstaller, adoptFirst, true, std::nullopt,
                 plan(CaskAdoptionArtifact::packageInstaller, std::nullopt, u"4.0"_qs));
    QTest::newRow("command-line tool only")
        << toolCask() << Found().indexed(all).tool(u"tool"_qs, u"/home/me/bin/tool"_qs, u"tool"_qs).snapshot << true
        << [] {
               CaskLocalState expected = state(Source::externalExecutable,
                                               CaskUninstallAvailability::unavailableExternalTool(u"/home/me/bin/tool"_qs));
               expected.externalCLIPath = u"/home/me/bin/tool"_qs;
               return expected;
           }();
    QTest::newRow("command-line tool found by search when not indexed")
        << toolCask() << Found().tool(u"tool"_qs, u"/bin/tool"_qs).snapshot << true << [] {
               CaskLocalState expected = state(Source::externalExecutable,
                                               CaskUninstallAvailability::unavailableExternalTool(u"/bin/tool"_qs));
               expected.externalCLIPath = u"/bin/tool"_qs;
               return expected;
           }();
    // The scan knows the tool's path, but the index has none for this token. Because the token is
    // indexed that is final, and the resolver does not fall back to the search of the row above.
    QTest::newRow("indexed tool lookup comes from the index only")
        << toolCask() << Found().indexed(all).tool(u"tool"_qs, u"/bin/tool"_qs).snapshot << true
        << state(std::nullopt, notApplicable);
    // With no catalogue registered the resolver matches by itself, ignoring the case of the
    // identifier. Such a match gives neither the version 1.0 nor a way to open it, so the plan is
    // made with an unset version.
    QTest::newRow("no catalogue: application found by name and identifier")
        << editorCask() << Found().detected(app(u"/A/Editor.app"_qs, {u"COM.EXAMPLE.EDITOR"_qs, u"1.0"_qs})).snapshot
        << false << state(Source::externalApplication, adoptFirst, false, std::nullopt, appPlan(std::nullopt));
    // The last option is false, so the application does not lie directly in an application folder.
    // The same rule applies as for ownership, although no owner table is consulted here.
    QTest::newRow("no catalogue: application in a subfolder")
        << editorCask() << Found().detected(app(u"/A/Sub/Editor.app"_qs, {editorId, u"1.0"_qs, false})).snapshot
        << false << state(std::nullopt, notApplicable);
    // The application would match by name and identifier, but with a catalogue registered a
    // missing owner entry means the cask has no claim to it.
    QTest::newRow("catalogue registered: only ownership counts")
        << editorCask() << Found().detected(app(u"/A/Editor.app"_qs, {editorId, u"1.0"_qs})).snapshot << true
        << state(std::nullopt, notApplicable);
}

void tst_CaskLocalStateResolver::resolve()
{
    QFETCH(Cask, cask);
    QFETCH(InstallationSnapshot, snapshot);
    QFETCH(bool, registered);
    QFETCH(CaskLocalState, expected);

    const CaskLocalStateResolver resolver{snapshot, registered};
    const CaskLocalState resolved = resolver.resolve(cask);
    // The fields are compared one by one first, so that a failure names the wrong one. The
    // comparison of the whole state afterwards catches the fields not listed.
    QCOMPARE(resolved.installationSource, expected.installationSource);
    QCOMPARE(resolved.externalVersion, expected.externalVersion);
    QCOMPARE(resolved.adoptionPlan, expected.adoptionPlan);
    QCOMPARE(resolved.externalCLIPath, expected.externalCLIPath);
    QCOMPARE(resolved.uninstallAvailability.unavailableReason(), expected.uninstallAvailability.unavailableReason());
    QCOMPARE(resolved, expected);
    // A second call must give the same answer, so resolving may not use up or alter the snapshot.
    QCOMPARE(resolver.resolve(cask), resolved);
}

void tst_CaskLocalStateResolver::adoptionPlans_data()
{
    QTest::addColumn<Cask>("cask");
    QTest::addColumn<InstallationSnapshot>("snapshot");
    QTest::addColumn<Relationship>("relationship");
    QTest::addColumn<CaskAdoptionOperation>("operation");
    QTest::addColumn<Execution>("execution");
    QTest::addColumn<OptionalText>("blocking");

    using Operation = CaskAdoptionOperation;
    // The chain ends in a reference to a temporary, but the lambda returns a Found by value. The
    // copy outlives the temporary, and rows can go on chaining calls on it.
    const auto ownedEditor = [](const OptionalText& version) {
        return Found().indexed({u"editor"_qs}).owned(u"editor"_qs, app(u"/A/Editor.app"_qs, {editorId, version}));
    };
    // The version belongs to the package's application, and no owner is entered, so these rows
    // test the version taken from the package side.
    const auto packagedSuite = [](const OptionalText& version) {
        return Found().indexed({u"suite"_qs}).package(u"suite"_qs, {u"Suite.app"_qs},
                                                      app(u"/A/Suite.app"_qs, {std::nullopt, version}));
    };

    QTest::newRow("application older") << editorCask() << ownedEditor(u"1.9.9"_qs).snapshot << Relationship::homebrewNewer
                                        << Operation::updateAndAdopt << Execution::replaceApplication << OptionalText();
    // 2.0.0 is compared with 2.0, the cask's version without its build part, and missing places
    // count as zero.
    QTest::newRow("application same") << editorCask() << ownedEditor(u"2.0.0"_qs).snapshot << Relationship::same
                                      << Operation::adopt << Execution::adoptApplication << OptionalText();
    QTest::newRow("application newer") << editorCask() << ownedEditor(u"2.1"_qs).snapshot << Relationship::homebrewOlder
                                       << Operation::downgradeAndAdopt << Execution::replaceApplication
                                       << OptionalText();
    QTest::newRow("application without version")
        << editorCask() << ownedEditor(std::nullopt).snapshot << Relationship::unknown << Operation::adopt
        << Execution::adoptApplication << OptionalText();
    QTest::newRow("application version unparsable")
        << editorCask() << ownedEditor(u"v2"_qs).snapshot << Relationship::unknown << Operation::adopt
        << Execution::adoptApplication << OptionalText();
    // Here the catalogue's version is the unreadable one. The outcome is the same as for an
    // unreadable installed version: adopt without replacing.
    QTest::newRow("catalogue version unparsable")
        << editorCask(u"latest"_qs) << ownedEditor(u"2.0"_qs).snapshot << Relationship::unknown << Operation::adopt
        << Execution::adoptApplication << OptionalText();
    QTest::newRow("package older") << suiteCask() << packagedSuite(u"3.9"_qs).snapshot << Relationship::homebrewNewer
                                   << Operation::updateAndAdopt << Execution::installPackage << OptionalText();
    QTest::newRow("package same") << suiteCask() << packagedSuite(u"4.0"_qs).snapshot << Relationship::same
                                  << Operation::adopt << Execution::replacePackage << OptionalText();
    QTest::newRow("package newer") << suiteCask() << packagedSuite(u"5"_qs).snapshot << Relationship::homebrewOlder
                                   << Operation::downgradeAndAdopt << Execution::replacePackage << OptionalText();
    // Unknown leads to installPackage, while an equal version leads to replacePackage two rows
    // above, although both have the operation adopt.
    QTest::newRow("package without version")
        << suiteCask() << packagedSuite(std::nullopt).snapshot << Relationship::unknown << Operation::adopt
        << Execution::installPackage << OptionalText();

    // Three conflicts are listed, and the two installed ones are b-app and a-app. The smaller
    // token is expected although it is listed last, and the block leaves the operation as it was.
    Cask conflicting = editorCask();
    conflicting.conflictsWith = CaskConflicts{QStringList{u"b-app"_qs, u"not-installed"_qs, u"a-app"_qs}};
    QTest::newRow("blocked by the first installed conflict in text order")
        << conflicting
        << ownedEditor(u"2.0"_qs).homebrew(u"b-app"_qs, u"1"_qs).homebrew(u"a-app"_qs, u"1"_qs).snapshot
        << Relationship::same << Operation::adopt << Execution::adoptApplication << OptionalText(u"a-app"_qs);
    // The row above already holds its own copy of the cask, so the variable can be changed for the
    // next one. A conflicts entry without a list blocks nothing, even with b-app installed.
    conflicting.conflictsWith = CaskConflicts{};
    QTest::newRow("conflicts without a list") << conflicting << ownedEditor(u"2.0"_qs).homebrew(u"b-app"_qs, u"1"_qs).snapshot
                                              << Relationship::same << Operation::adopt << Execution::adoptApplication
                                              << OptionalText();
}

void tst_CaskLocalStateResolver::adoptionPlans()
{
    QFETCH(Cask, cask);
    QFETCH(InstallationSnapshot, snapshot);
    QFETCH(Relationship, relationship);
    QFETCH(CaskAdoptionOperation, operation);
    QFETCH(Execution, execution);
    QFETCH(OptionalText, blocking);

    const std::optional<CaskAdoptionPlan> plan = CaskLocalStateResolver{snapshot, true}.resolve(cask).adoptionPlan;
    // Ends the row here if there is no plan, since the lines below dereference it.
    QVERIFY(plan);
    QCOMPARE(plan->versionRelationship, relationship);
    QCOMPARE(plan->operation, operation);
    QCOMPARE(plan->execution, execution);
    // The plan must hold the cask's version in its normalized form, not the raw text from the
    // catalogue.
    QCOMPARE(plan->homebrewVersion, cask.normalizedVersion());
    QCOMPARE(plan->blockingInstalledCask, blocking);
}

void tst_CaskLocalStateResolver::updates_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<std::optional<bool>>("autoUpdates");
    QTest::addColumn<bool>("greedy");
    QTest::addColumn<bool>("update");

    // Left unset, this means the catalogue does not say whether the application updates itself.
    // The rows treat that like false.
    const std::optional<bool> unknown;
    // Both versions are cut to 1.2.3 before the comparison, so a new build part alone is not an
    // update.
    QTest::newRow("same but the build part") << "1.2.3,456" << "1.2.3,789" << unknown << false << false;
    QTest::newRow("newer in the catalogue") << "1.2.3,456" << "1.2.4,1" << unknown << false << true;
    // An update is reported whenever the prefixes differ. The direction is not examined: going
    // from 2.0 to 1.9 counts as well.
    QTest::newRow("older in the catalogue") << "2.0" << "1.9" << unknown << false << true;
    QTest::newRow("underscore ends the prefix") << "4.0_1" << "4.0_2" << unknown << false << false;
    // An application that updates itself is left out unless the greedy switch, the resolver's
    // third value, brings it back in the next row.
    QTest::newRow("updates itself") << "1.0" << "2.0" << std::optional(true) << false << false;
    QTest::newRow("updates itself, greedy") << "1.0" << "2.0" << std::optional(true) << true << true;
    QTest::newRow("does not update itself") << "1.0" << "2.0" << std::optional(false) << false << true;
}

void tst_CaskLocalStateResolver::updates()
{
    QFETCH(QString, installed);
    QFETCH(QString, catalogue);
    QFETCH(std::optional<bool>, autoUpdates);
    QFETCH(bool, greedy);
    QFETCH(bool, update);

    Cask editor = editorCask(catalogue);
    editor.autoUpdates = autoUpdates;
    // The token is not indexed here, which shows that the update check relies on the receipt and
    // not on the index.
    const CaskLocalStateResolver resolver{Found().homebrew(u"editor"_qs, installed).snapshot, true, greedy};
    QCOMPARE(resolver.resolve(editor).hasAvailableUpdate, update);

    // Greedy is switched on so that the exemption for self-updating applications cannot explain
    // the result. In the rows with differing versions the left-over flag alone holds the update
    // back.
    const CaskLocalStateResolver leftOver{Found().homebrew(u"editor"_qs, installed, {}, true).snapshot, true, true};
    QVERIFY(!leftOver.resolve(editor).hasAvailableUpdate);
}

void tst_CaskLocalStateResolver::versionPrefix_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("build after a comma") << "1.2.3,456" << "1.2.3";
    QTest::newRow("revision after an underscore") << "4.0_1" << "4.0";
    // The separator stands at position 0, so the prefix is empty. It must not be mistaken for a
    // version without a separator, which is returned whole as in the next row.
    QTest::newRow("leading comma") << ",1.2" << "";
    QTest::newRow("neither") << "latest" << "latest";
}

void tst_CaskLocalStateResolver::versionPrefix()
{
    QFETCH(QString, version);
    QFETCH(QString, prefix);
    QCOMPARE(tarnova::versionPrefix(version), prefix);
}

void tst_CaskLocalStateResolver::findApplicationURL()
{
    // The folder and its contents are deleted when this object goes out of scope, so it has to
    // outlive each lookup below.
    QTemporaryDir dir;
    const QString first = dir.filePath(u"Applications"_qs);
    const QString second = dir.filePath(u"home/Applications"_qs);
    // Foo.app exists in both folders and is created in the second one first, so the age of the
    // bundles cannot explain why the first folder wins.
    makeBundle(second + u"/Foo.app"_qs);
    makeBundle(first + u"/Foo.app"_qs);
    // Just a folder with the right ending, to show that a name on disk is not enough without the
    // contents of a bundle.
    makeFolder(first + u"/Hollow.app"_qs);
    // Lies right beside the first application folder, where ../Escaped.app would lead. The bundle
    // has to exist, or the check on escaping names would pass for the wrong reason.
    makeBundle(dir.filePath(u"Escaped.app"_qs));
    makeBundle(first + u"/Sub/Deep.app"_qs);

    // The snapshot is empty, so the answers come from the disk. The folders are searched in the
    // order given.
    CaskLocalStateResolver resolver{InstallationSnapshot(), true, false, {first, second}};
    QCOMPARE(resolver.findApplicationURL({u"Foo.app"_qs}), std::optional(first + u"/Foo.app"_qs));
    QCOMPARE(resolver.findApplicationURL({u"Hollow.app"_qs, u"Missing.app"_qs}), std::nullopt);
    // Names are tried in turn, and one that is not found does not end the search.
    QCOMPARE(resolver.findApplicationURL({u"Missing.app"_qs, u"Foo.app"_qs}), std::optional(first + u"/Foo.app"_qs));
    // A relative path that goes down into a subfolder is allowed, unlike one that leads out of the
    // application folder.
    QCOMPARE(resolver.findApplicationURL({u"Sub/Deep.app"_qs}), std::optional(first + u"/Sub/Deep.app"_qs));
    // Names never reach outside the application folders.
    QCOMPARE(resolver.findApplicationURL({u"../Escaped.app"_qs, u"."_qs, QString()}), std::nullopt);

    // A found application comes first while it is still a bundle.
    resolver.snapshot = Found().detected(app(second + u"/Foo.app"_qs)).snapshot;
    // The detected application lies in the second folder and still beats the first, which would
    // win a plain search as shown above.
    QCOMPARE(resolver.findApplicationURL({u"Foo.app"_qs}), std::optional(second + u"/Foo.app"_qs));
    // Without its Info.plist the folder is no longer a bundle, although the snapshot still lists
    // it. The next lookup must notice this on the disk and fall back to the first folder.
    QFile::remove(second + u"/Foo.app/Contents/Info.plist"_qs);
    QCOMPARE(resolver.findApplicationURL({u"Foo.app"_qs}), std::optional(first + u"/Foo.app"_qs));
}

void tst_CaskLocalStateResolver::applicationURL()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Applications"_qs);
    makeBundle(folder + u"/Editor.app"_qs);
    // This bundle really exists, so the nullopt expected further down shows that the receipt's
    // name was not tried and not that the file was missing.
    makeBundle(folder + u"/Receipt Name.app"_qs);
    makeBundle(folder + u"/Suite Renamed.app"_qs);
    makeBundle(folder + u"/Suite.app"_qs);

    // Neither path is created by the test. The lookups that return them therefore take the
    // recorded application as it is, without first finding a bundle on the disk.
    const DetectedApplication storeCopy = app(u"/Store/Editor.app"_qs, {editorId, u"1.0"_qs, true, true});
    const DetectedApplication ownedCopy = app(u"/Owned/Editor.app"_qs, {editorId, u"1.0"_qs});
    // Each lookup gets a fresh resolver with the temporary folder as its only application folder,
    // so applications installed on the machine cannot affect the result.
    const auto urlFor = [&](const Cask& cask, const Found& found) {
        return CaskLocalStateResolver{found.snapshot, true, false, {folder}}.applicationURL(cask);
    };
    // The order of preference starts with the store copy, ahead of an owned application, although
    // both are recorded for the cask.
    QCOMPARE(urlFor(editorCask(), Found().indexed({u"editor"_qs}).fromStore(u"editor"_qs, storeCopy).owned(u"editor"_qs, ownedCopy)),
             std::optional(storeCopy.url));
    // Editor.app also exists in the temporary folder, so this shows that an owner comes before the
    // search on disk. The next line drops the owner and reaches that bundle.
    QCOMPARE(urlFor(editorCask(), Found().owned(u"editor"_qs, ownedCopy)), std::optional(ownedCopy.url));
    QCOMPARE(urlFor(editorCask(), Found()), std::optional(folder + u"/Editor.app"_qs));
    // Homebrew's receipt names are not tried; a package's names are, first.
    const Found renamed = Found().homebrew(u"editor"_qs, u"1"_qs, {u"Receipt Name.app"_qs});
    // The cask has no display names and its one listed application does not exist, so no other
    // name can lead to a bundle by accident.
    const Cask nameless = cask(u"editor"_qs, {}, QList{appStanza({u"Gone.app"_qs})});
    QCOMPARE(urlFor(nameless, renamed), std::nullopt);
    // The receipt's name is still part of the bundle names, and comes first there. Only the lookup
    // of the path leaves it out, so the two lists must not be merged.
    QCOMPARE(CaskLocalStateResolver{renamed.snapshot}.applicationBundleNames(nameless),
             (QStringList{u"Receipt Name.app"_qs, u"Gone.app"_qs}));
    // Both Suite Renamed.app and Suite.app exist in the folder, so the result proves that the
    // package's recorded name is tried before the cask's own.
    QCOMPARE(urlFor(suiteCask(), Found().package(u"suite"_qs, {u"Suite Renamed.app"_qs})),
             std::optional(folder + u"/Suite Renamed.app"_qs));
    // Pins the order behind the lookup above: the names recorded for the package first, then the
    // name taken from the cask.
    QCOMPARE(CaskLocalStateResolver{Found().package(u"suite"_qs, {u"Suite Renamed.app"_qs}).snapshot}
                 .candidateApplicationNames(suiteCask()),
             (QStringList{u"Suite Renamed.app"_qs, u"Suite.app"_qs}));
}

QTEST_GUILESS_MAIN(tst_CaskLocalStateResolver)
#include "tst_CaskLocalStateResolver.moc"
