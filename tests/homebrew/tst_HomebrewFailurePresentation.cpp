/*
 * Checks how a raised Homebrew error becomes the failure shown for a cask: its kind, message,
 * title and ordered list of recoveries. Each table row feeds one error to
 * HomebrewMutationCoordinator::operationFailure, a static call, so no coordinator, store or
 * process is involved. The first table covers failed brew commands, where the failure kind, the
 * subcommand, the diagnostic and the holds flag together decide the recoveries. The second covers
 * errors raised for other reasons, which offer none.
 */
#include "homebrew/HomebrewMutationCoordinator.h"
#include "homebrew/ProcessLaunchError.h"

#include <QtTest>

#include <cerrno>

using namespace tarnova;

namespace {

using Recoveries = QList<CaskRecoveryAction>;
using Kind = HomebrewFailureKind;
using Action = CaskRecoveryAction;

LocalHomebrewError failed(Kind kind, QStringList arguments, QString diagnostic = {})
{
    return LocalHomebrewError::brewCommandFailed({std::move(arguments), 1, std::move(diagnostic), kind});
}

// Puts the subcommand first and extra flags last, so command("install", {"--adopt"}) gives install
// --cask acme --adopt. The rows rely on both: the subcommand tells an upgrade from an install, and
// --adopt marks a try at adoption.
QStringList command(const char* subcommand, QStringList more = {})
{
    return QStringList{QString::fromLatin1(subcommand), QStringLiteral("--cask"), QStringLiteral("acme")} + more;
}

} // namespace

// QTest stores column values in QVariant, so the pointer type must be known to the meta-type
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

class tst_HomebrewFailurePresentation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void brewFailures_data();
    void brewFailures();
    void otherErrors_data();
    void otherErrors();
};

void tst_HomebrewFailurePresentation::brewFailures_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<CaskOperationFailure::Kind>("failureKind");
    QTest::addColumn<Recoveries>("recoveries");

    const auto brew = CaskOperationFailure::Kind::brewCommand;
    // The same conflict offers adoption only while --adopt has not been tried: a plain install
    // gets both recoveries, the next row just the replacement.
    QTest::newRow("app in the way of an install")
        << Kind::appConflict << command("install") << QString() << false << brew
        << Recoveries{Action::adoptExisting, Action::replaceWithHomebrew};
    QTest::newRow("app in the way of an adoption")
        << Kind::appConflict << command("install", {QStringLiteral("--adopt")}) << QString() << false << brew
        << Recoveries{Action::replaceWithHomebrew};
    // For an upgrade the holds flag adds the repair after the replacement. The order in the list
    // matters, since it is compared with orderedRecoveries().
    QTest::newRow("app in the way of an upgrade, app in the Caskroom")
        << Kind::appConflict << command("upgrade") << QString() << true << brew
        << Recoveries{Action::replaceWithHomebrew, Action::repairAndReinstall};
    // With an empty argument list there is no subcommand to go by, so neither adoption nor repair
    // is offered although holds is true.
    QTest::newRow("app conflict without arguments")
        << Kind::appConflict << QStringList() << QString() << true << brew << Recoveries{Action::replaceWithHomebrew};
    QTest::newRow("binary in the way") << Kind::binaryConflict << command("install") << QString() << false << brew
                                       << Recoveries{Action::replaceWithHomebrew};
    QTest::newRow("version mismatch") << Kind::adoptVersionMismatch << command("install", {QStringLiteral("--adopt")})
                                      << QString() << false << brew << Recoveries{Action::replaceWithHomebrew};
    QTest::newRow("stranded Caskroom app") << Kind::strandedCaskroomApp << command("install") << QString() << false
                                           << brew << Recoveries{Action::repairAndReinstall};
    // A refused permission also changes the failure kind from brewCommand to appManagementDenied.
    // The settings recovery is offered for both subcommands, and an upgrade gets the repair ahead
    // of it.
    QTest::newRow("App Management refused an install")
        << Kind::permissionDenied << command("install") << QString() << true
        << CaskOperationFailure::Kind::appManagementDenied << Recoveries{Action::openAppManagementSettings};
    QTest::newRow("App Management refused an upgrade")
        << Kind::permissionDenied << command("upgrade") << QString() << true
        << CaskOperationFailure::Kind::appManagementDenied
        << Recoveries{Action::repairAndReinstall, Action::openAppManagementSettings};
    QTest::newRow("old Homebrew runtime") << Kind::homebrewRuntimeIncompatible << command("install") << QString()
                                          << false << brew << Recoveries{Action::updateHomebrew};
    // For a missing source in an upgrade, the path in the diagnostic decides. Outside the Caskroom
    // a repair is offered even with holds false; the next two rows put the path inside it, where
    // the repair depends on holds being true.
    QTest::newRow("upgrade source missing outside the Caskroom")
        << Kind::missingArtifactSource << command("upgrade") << QStringLiteral("Error: /Applications/Acme.app is not there")
        << false << brew << Recoveries{Action::repairAndReinstall};
    QTest::newRow("upgrade source missing in the Caskroom")
        << Kind::missingArtifactSource << command("upgrade")
        << QStringLiteral("Error: /opt/homebrew/Caskroom/acme/1.0/Acme.app is not there") << false << brew << Recoveries{};
    QTest::newRow("upgrade source missing in the Caskroom, app still there")
        << Kind::missingArtifactSource << command("upgrade")
        << QStringLiteral("Error: /opt/homebrew/Caskroom/acme/1.0/Acme.app is not there") << true << brew
        << Recoveries{Action::repairAndReinstall};
    QTest::newRow("install source missing") << Kind::missingArtifactSource << command("install") << QString() << true
                                            << brew << Recoveries{};
    // The same failure kind leads to three answers by subcommand: a forced uninstall, a repair, or
    // nothing for an install, even with holds true.
    QTest::newRow("uninstall script missing on uninstall")
        << Kind::missingUninstallScript << command("uninstall") << QString() << false << brew
        << Recoveries{Action::forceUninstall};
    QTest::newRow("uninstall script missing on upgrade")
        << Kind::missingUninstallScript << command("upgrade") << QString() << false << brew
        << Recoveries{Action::repairAndReinstall};
    QTest::newRow("uninstall script missing on install")
        << Kind::missingUninstallScript << command("install") << QString() << true << brew << Recoveries{};
    for (Kind kind : {Kind::packageAlreadyInstalled, Kind::packageNewerInstalled, Kind::packageUpgradeFailed})
        QTest::addRow("package: %s", qPrintable(rawValue(kind)))
            << kind << command("install") << QString() << false << brew << Recoveries{Action::replaceWithHomebrew};
    QTest::newRow("unknown upgrade, app in the Caskroom")
        << Kind::unknown << command("upgrade") << QString() << true << brew << Recoveries{Action::repairAndReinstall};
    QTest::newRow("unknown install, app in the Caskroom")
        << Kind::unknown << command("install") << QString() << true << brew << Recoveries{};
    // Subcommands are matched by exact letters, so Upgrade does not get the repair that upgrade
    // gets two rows above with the same kind and flag.
    QTest::newRow("an Upgrade in other letters is no upgrade")
        << Kind::unknown << QStringList{QStringLiteral("Upgrade")} << QString() << true << brew << Recoveries{};
}

void tst_HomebrewFailurePresentation::brewFailures()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, diagnostic);
    QFETCH(bool, holds);
    QFETCH(CaskOperationFailure::Kind, failureKind);
    QFETCH(Recoveries, recoveries);

    const LocalHomebrewError error = failed(kind, arguments, diagnostic);
    const std::optional<QString> title = QStringLiteral("Homebrew Update Failed");
    const CaskOperationFailure failure = HomebrewMutationCoordinator::operationFailure(error, holds, title);
    QCOMPARE(failure.kind, failureKind);
    QCOMPARE(failure.orderedRecoveries(), recoveries);
    QCOMPARE(failure.message, error.errorDescription());
    QCOMPARE(failure.title, title);
}

void tst_HomebrewFailurePresentation::otherErrors_data()
{
    QTest::addColumn<std::shared_ptr<std::exception>>("error");
    QTest::addColumn<CaskOperationFailure::Kind>("failureKind");

    // Converts to the base pointer explicitly, because QTest expects the streamed value to have
    // exactly the column's type; a shared_ptr to the derived class would not match.
    const auto local = [](LocalHomebrewError error) {
        return std::shared_ptr<std::exception>(std::make_shared<LocalHomebrewError>(std::move(error)));
    };
    QTest::newRow("no brew") << local(LocalHomebrewError::brewBinaryNotFound())
                             << CaskOperationFailure::Kind::homebrewMissing;
    QTest::newRow("no app bundle") << local(LocalHomebrewError::appBundleNotFound(QStringLiteral("acme")))
                                   << CaskOperationFailure::Kind::applicationUnavailable;
    QTest::newRow("brew of the other architecture") << local(LocalHomebrewError::incompatibleBrewPath())
                                                    << CaskOperationFailure::Kind::brewCommand;
    QTest::newRow("askpass unavailable")
        << local(LocalHomebrewError::askpassUnavailable(AskpassFailureStage::script, HomebrewFailureKind::storageFull))
        << CaskOperationFailure::Kind::brewCommand;
    QTest::newRow("a launch failure")
        << std::shared_ptr<std::exception>(std::make_shared<ProcessLaunchError>(ENOENT, QStringLiteral("/nowhere/brew")))
        << CaskOperationFailure::Kind::brewCommand;
    QTest::newRow("not one of ours") << std::shared_ptr<std::exception>(std::make_shared<std::runtime_error>("odd failure"))
                                     << CaskOperationFailure::Kind::brewCommand;
}

void tst_HomebrewFailurePresentation::otherErrors()
{
    QFETCH(std::shared_ptr<std::exception>, error);
    QFETCH(CaskOperationFailure::Kind, failureKind);
    // holds is true here, the value that adds recoveries in the brew failure table, so the empty
    // list shows that these errors offer none in spite of it.
    const CaskOperationFailure failure = HomebrewMutationCoordinator::operationFailure(*error, true, std::nullopt);
    QCOMPARE(failure.kind, failureKind);
    QVERIFY(failure.recoveries.isEmpty());
    QCOMPARE(failure.title, std::nullopt);
    // Errors derived from Error carry a localized text; for another exception the message is
    // expected to be what() itself, here the odd failure passed to std::runtime_error.
    const auto* known = dynamic_cast<const Error*>(error.get());
    QCOMPARE(failure.message, known ? localizedDescription(*known) : QStringLiteral("odd failure"));
    QVERIFY(!failure.message.isEmpty());
}

QTEST_GUILESS_MAIN(tst_HomebrewFailurePresentation)
#include "tst_HomebrewFailurePresentation.moc"
