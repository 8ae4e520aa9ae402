/*
 * Checks the text that LocalHomebrewError::errorDescription gives for a failure, and the kind that
 * failureKind reports. Rows carry finished errors, many of them built by failed(), which sets the
 * kind directly so that a message can be tested apart from the classifier. Most message tests put
 * a LocalizationTable::Override in place for the length of a scope: an empty one yields the
 * built-in wording, a filled one shows which key a message is looked up under. The override has to
 * be alive when errorDescription is called, since that is when the text is looked up.
 */
#include "support/HomebrewFailure.h"
#include "support/Localizable.h"
#include "support/Platform.h"

#include <QtTest>

using namespace tarnova;
using Kind = HomebrewFailureKind;

// Lets the types travel in QVariant, which the LocalHomebrewError columns below need.
Q_DECLARE_METATYPE(tarnova::AskpassFailureStage)
Q_DECLARE_METATYPE(tarnova::LocalHomebrewError)

namespace {

// The order matters to the messages: the generic one prints the words joined by spaces, and the
// conflict message takes the word after --cask as the cask's name.
const QStringList installFoo{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("foo")};

// Builds the error of a failed run without calling classify, so the diagnostic need not fit the
// kind. Note that the kind comes first here and last in the struct.
LocalHomebrewError failed(Kind kind, const QString& diagnostic = {}, const QStringList& arguments = installFoo,
                          qint32 exitCode = 1)
{
    return LocalHomebrewError::brewCommandFailed({arguments, exitCode, diagnostic, kind});
}

// Expected both for a failed run and for an askpass failure whose kind is storageFull.
const QString storageMessage =
    QStringLiteral("There is not enough free storage to complete this operation. Free some space, then try again.");
const QString askpassMessage =
    QStringLiteral("Tarnova couldn't prepare the administrator password prompt. Restart Tarnova and try again.");
// Serves as a key of the table in lookedUpTextsFollowTheTable: the English text is itself the key,
// so it must match the program's wording character for character.
const QString networkMessage = QStringLiteral("Homebrew could not reach a required download host. Check your "
                                              "network, VPN, proxy, and DNS settings, then try again.");
// The message proper is this text, a blank line and then brew's output; the format key therefore
// ends in "\n\n%@".
const QString artifactMessage = QStringLiteral(
    "Homebrew found an existing item at the destination. Remove or move that item manually, then try again.");

} // namespace

class tst_HomebrewFailureMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messages_data();
    void messages();
    void genericMessageOnlyForItsKinds();
    void lookedUpTextsFollowTheTable_data();
    void lookedUpTextsFollowTheTable();
    void everyFixedMessageFollowsTheTable_data();
    void everyFixedMessageFollowsTheTable();
    void caskConflict_data();
    void caskConflict();
    void caskConflictMessageWithoutEntry();
    void caskDependency_data();
    void caskDependency();
    void incompatibleBrewPathNamesThisMachinesBrew();
    void platformUnsupportedNamesThisSystem();
    void failureKind_data();
    void failureKind();
};

// Expected texts with an empty table. Messages keyed by their English wording come out in English,
// and those with a dotted key come out as the key.
void tst_HomebrewFailureMessages::messages_data()
{
    QTest::addColumn<LocalHomebrewError>("error");
    QTest::addColumn<QString>("expected");

    const QString dependencyDiagnostic =
        QStringLiteral("Error: Refusing to uninstall /opt/homebrew/Caskroom/foo\nbecause it is required by bar, which "
                       "is currently installed.");
    // The diagnostic is trimmed before it is inserted: "\n  Error: Download failed \n" ends up as
    // "Error: Download failed".
    QTest::newRow("generic with diagnostic")
        << failed(Kind::downloadFailed, QStringLiteral("\n  Error: Download failed \n"))
        << QStringLiteral("`brew install --cask foo` failed (exit 1): Error: Download failed");
    // Trimming leaves nothing of this diagnostic, so the shorter form without a colon is used.
    QTest::newRow("generic without diagnostic")
        << failed(Kind::noDiagnosticOutput, QStringLiteral(" \n\t")) << QStringLiteral("`brew install --cask foo` failed (exit 1).");
    // With no arguments the command is printed as `brew`, with no space left behind it.
    QTest::newRow("generic without arguments")
        << failed(Kind::unknown, {}, {}, 137) << QStringLiteral("`brew` failed (exit 137).");
    // The output goes below the message, and its final line break is dropped.
    QTest::newRow("artifact conflict carries the output")
        << failed(Kind::artifactConflict, QStringLiteral("Error: It seems there is already a Font at '/x'.\n"))
        << artifactMessage + QStringLiteral("\n\nError: It seems there is already a Font at '/x'.");
    // A dotted key without an entry is returned unchanged, which shows here which key the kind
    // uses.
    QTest::newRow("adopt version") << failed(Kind::adoptVersionMismatch) << QStringLiteral("error.adoptVersionMismatch.linux");
    QTest::newRow("checksum") << failed(Kind::checksumMismatch) << QStringLiteral("error.checksumMismatch");
    QTest::newRow("App Management") << failed(Kind::permissionDenied) << QStringLiteral("error.appManagementDenied.linux");
    QTest::newRow("stranded app") << failed(Kind::strandedCaskroomApp) << QStringLiteral("error.staleUpgradeRecord");
    // Both races get the same advice, so the two rows share one text.
    const QString raceMessage = QStringLiteral(
        "Homebrew's temporary download state changed while the operation was finishing. Try again.");
    QTest::newRow("lock race") << failed(Kind::brewLockCleanupRace) << raceMessage;
    QTest::newRow("cache race") << failed(Kind::downloadCacheRace) << raceMessage;
    QTest::newRow("binary conflict")
        << failed(Kind::binaryConflict)
        << QStringLiteral("A leftover command-line tool from a previous installation is in the way. Replacing with "
                          "Homebrew's version overwrites it — your settings and data are kept.");
    QTest::newRow("storage") << failed(Kind::storageFull) << storageMessage;
    QTest::newRow("askpass run") << failed(Kind::askpassUnavailable) << askpassMessage;
    // The diagnostic breaks the line before "because it is required by bar,". The name found is
    // "bar", without the comma, and it fills both places in the sentence.
    QTest::newRow("dependency from real output") << failed(Kind::caskDependency, dependencyDiagnostic)
                                                 << QStringLiteral("This can't be uninstalled because “bar” needs it. "
                                                                   "Uninstall “bar” first, then try again.");

    // The advice depends on the first argument: "upgrade" leads to this wording, and the other
    // commands tested here lead to the one below.
    const QString updateWording = QStringLiteral(
        "The app's uninstall helper is missing, which blocks the update. Repair & Reinstall clears it and installs the "
        "new version fresh — your settings and data are kept.");
    const QString forceWording = QStringLiteral("The app's uninstall helper is missing, so Homebrew can't run its "
                                                "normal cleanup. Force Uninstall removes the app anyway.");
    QTest::newRow("uninstall helper, upgrade")
        << failed(Kind::missingUninstallScript, {}, {QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("foo")})
        << updateWording;
    QTest::newRow("uninstall helper, reinstall")
        << failed(Kind::missingUninstallScript, {}, {QStringLiteral("reinstall"), QStringLiteral("--cask"), QStringLiteral("foo")})
        << forceWording;
    // "upgrade" is present but second, so it does not count.
    QTest::newRow("uninstall helper, upgrade not first")
        << failed(Kind::missingUninstallScript, {}, {QStringLiteral("--cask"), QStringLiteral("upgrade")}) << forceWording;
    // An empty list has no first argument to look at and must still give a message.
    QTest::newRow("uninstall helper, no arguments") << failed(Kind::missingUninstallScript, {}, {}) << forceWording;

    // The stage does not change the text. The kind passed along does: storageFull gives the
    // storage message, unknown the askpass one.
    for (auto stage : {AskpassFailureStage::executable, AskpassFailureStage::permissions}) {
        const QByteArray stageName = rawValue(stage).toUtf8();
        // The joined name is a temporary that lives to the end of the statement, long enough for
        // newRow.
        QTest::newRow(("askpass storage, " + stageName).constData())
            << LocalHomebrewError::askpassUnavailable(stage, Kind::storageFull) << storageMessage;
        QTest::newRow(("askpass other, " + stageName).constData())
            << LocalHomebrewError::askpassUnavailable(stage, Kind::unknown) << askpassMessage;
    }
    QTest::newRow("app bundle") << LocalHomebrewError::appBundleNotFound(QStringLiteral("foo"))
                                << QStringLiteral("Couldn't find an installed app for foo.");
    QTest::newRow("no brew") << LocalHomebrewError::brewBinaryNotFound()
                             << QStringLiteral("Couldn't locate the brew binary. Is Homebrew installed?");
}

// The empty table keeps the result independent of any translation in place before. It is restored
// when the override goes out of scope, also after a failed comparison.
void tst_HomebrewFailureMessages::messages()
{
    QFETCH(LocalHomebrewError, error);
    QFETCH(QString, expected);
    LocalizationTable::Override table({});
    QCOMPARE(error.errorDescription(), expected);
}

// Walks through the kinds by number and checks in both directions which of them fall back to the
// generic message. A new kind without a message of its own fails here until it is either given one
// or added to the list.
void tst_HomebrewFailureMessages::genericMessageOnlyForItsKinds()
{
    const QList<Kind> genericKinds{Kind::appBundleNotFound,    Kind::brewBinaryNotFound,
                                   Kind::dmgMountFailed,       Kind::downloadBroken,
                                   Kind::downloadFailed,       Kind::exitNonzeroAfterSuccess,
                                   Kind::incompatibleBrewPath, Kind::missingArtifactSource,
                                   Kind::noDiagnosticOutput,   Kind::notInstalled,
                                   Kind::packageInstallerFailed, Kind::unknown,
                                   Kind::unknownCask,          Kind::upgradeRefused};
    const QString generic = QStringLiteral("`brew install --cask foo` failed (exit 1): Error: boom");
    LocalizationTable::Override table({});
    // Relies on the enumerators running from 0 without gaps up to homebrewFailureKindCount.
    for (int i = 0; i < homebrewFailureKindCount; ++i) {
        const auto kind = static_cast<Kind>(i);
        const QString message = failed(kind, QStringLiteral("Error: boom")).errorDescription();
        // Compares two truth values: it fails when a listed kind has its own message, and also
        // when an unlisted kind shows the generic one.
        QVERIFY2((message == generic) == genericKinds.contains(kind), qPrintable(rawValue(kind)));
        QVERIFY2(!message.isEmpty(), qPrintable(rawValue(kind)));
    }
}

// The expected texts belong to the table in the method below; a change to one needs the other.
void tst_HomebrewFailureMessages::lookedUpTextsFollowTheTable_data()
{
    QTest::addColumn<LocalHomebrewError>("error");
    QTest::addColumn<QString>("expected");
    QTest::newRow("looked up") << failed(Kind::networkFailure) << QStringLiteral("Réseau injoignable.");
    // The entry is found under the sentence with "%@" in place of the name, and "bar" is filled in
    // afterwards. A lookup of the finished sentence would find nothing.
    QTest::newRow("dependency under its format key")
        << failed(Kind::caskDependency, QStringLiteral("Error: foo is required by bar, which is installed."))
        << QStringLiteral("« bar » en dépend ; désinstallez « bar » d'abord.");
    QTest::newRow("dotted key") << failed(Kind::checksumMismatch) << QStringLiteral("Somme de contrôle.");
    // The diagnostic itself contains "%" and "%@". It must come out untouched, so inserted text
    // may not be read as a format again.
    QTest::newRow("generic under its format key")
        << failed(Kind::unknown, QStringLiteral("Error: 100% %@ broken"))
        << QStringLiteral("`brew install --cask foo` a échoué (code 1) : Error: 100% %@ broken");
    // The table's entry for this key has "%@" where the key has "%d" for the exit code. Such a
    // translation is refused and the English wording is used, here with exit code 2.
    QTest::newRow("faulty wording falls back to English")
        << failed(Kind::unknown, {}, installFoo, 2) << QStringLiteral("`brew install --cask foo` failed (exit 2).");
    QTest::newRow("artifact under its format key")
        << failed(Kind::artifactConflict, QStringLiteral("Error: Font")) << QStringLiteral("Élément existant.\n\nError: Font");
    QTest::newRow("app bundle under its format key")
        << LocalHomebrewError::appBundleNotFound(QStringLiteral("foo")) << QStringLiteral("Aucune app pour foo.");
}

void tst_HomebrewFailureMessages::lookedUpTextsFollowTheTable()
{
    QFETCH(LocalHomebrewError, error);
    QFETCH(QString, expected);
    // Keys with placeholders are the unfilled formats. Each one must be written exactly as the
    // program asks for it, or the English text appears instead.
    LocalizationTable::Override table({
        {networkMessage, QStringLiteral("Réseau injoignable.")},
        {QStringLiteral("This can't be uninstalled because “%@” needs it. Uninstall “%@” first, then try again."),
         QStringLiteral("« %@ » en dépend ; désinstallez « %@ » d'abord.")},
        {QStringLiteral("error.checksumMismatch"), QStringLiteral("Somme de contrôle.")},
        {QStringLiteral("`%@` failed (exit %d): %@"), QStringLiteral("`%@` a échoué (code %d) : %@")},
        {QStringLiteral("`%@` failed (exit %d)."), QStringLiteral("`%@` a échoué (%@).")},
        {artifactMessage + QStringLiteral("\n\n%@"), QStringLiteral("Élément existant.\n\n%@")},
        {QStringLiteral("Couldn't find an installed app for %@."), QStringLiteral("Aucune app pour %@.")},
    });
    QCOMPARE(error.errorDescription(), expected);
}

// Collects the messages that consist of fixed text alone, finding them by trial: each kind is
// given a diagnostic, and a kind whose message repeats it is skipped.
void tst_HomebrewFailureMessages::everyFixedMessageFollowsTheTable_data()
{
    QTest::addColumn<LocalHomebrewError>("error");
    const QString diagnostic = QStringLiteral("Error: boom");
    // Needed here as well, because errorDescription is already called while the rows are made and
    // a translation in place could change what it returns.
    LocalizationTable::Override table({});
    for (int i = 0; i < homebrewFailureKindCount; ++i) {
        const auto kind = static_cast<Kind>(i);
        const LocalHomebrewError error = failed(kind, diagnostic);
        // Messages that carry the output have rows of their own above.
        if (!error.errorDescription().contains(diagnostic))
            QTest::newRow(qPrintable(rawValue(kind))) << error;
    }
    // The loop uses an install command, which gives the other wording for this kind, so the
    // upgrade wording needs a row of its own.
    QTest::newRow("uninstall helper, upgrade")
        << failed(Kind::missingUninstallScript, {}, {QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("foo")});
    // From here on the errors do not come from a brew run and are therefore not reached by the
    // loop.
    QTest::newRow("askpass storage") << LocalHomebrewError::askpassUnavailable(AskpassFailureStage::script, Kind::storageFull);
    QTest::newRow("askpass other") << LocalHomebrewError::askpassUnavailable(AskpassFailureStage::script, Kind::unknown);
    QTest::newRow("no brew") << LocalHomebrewError::brewBinaryNotFound();
    QTest::newRow("incompatible") << LocalHomebrewError::incompatibleBrewPath();
}

// Takes the untranslated message as a key, gives that key a translation and expects to get it
// back. It works for dotted keys too, since without an entry they are returned as they are. A text
// that skipped the table would stay English and fail.
void tst_HomebrewFailureMessages::everyFixedMessageFollowsTheTable()
{
    QFETCH(LocalHomebrewError, error);
    // The lambda ends the empty override before the filled one below is put in place.
    const QString english = [&] {
        LocalizationTable::Override table({});
        return error.errorDescription();
    }();
    LocalizationTable::Override table({{english, QStringLiteral("Traduit.")}});
    // The same error object now gives another text, so the wording must be looked up on each call
    // and not stored when the error is made.
    QCOMPARE(error.errorDescription(), QStringLiteral("Traduit."));
}

// The cask's own name is taken from the arguments and the other one from the diagnostic. When
// either is missing, the message without names is expected.
void tst_HomebrewFailureMessages::caskConflict_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<QString>("expected");
    // With the table's "%1$@|%2$@|%3$@" the result shows the values in order: "foo" is the word
    // after --cask, and "bar" is passed twice.
    QTest::newRow("named") << installFoo << QStringLiteral("Error: Cask 'foo' conflicts with 'bar'.")
                           << QStringLiteral("foo|bar|bar");
    // Everything between the apostrophes is the name, including slashes and "@".
    QTest::newRow("tap-qualified name")
        << installFoo << QStringLiteral("Error: Cask 'foo' conflicts with 'homebrew/cask/bar@beta'.")
        << QStringLiteral("foo|homebrew/cask/bar@beta|homebrew/cask/bar@beta");
    QTest::newRow("name without apostrophes") << installFoo << QStringLiteral("Error: Cask 'foo' conflicts with bar.")
                                              << QStringLiteral("unknown conflict");
    // The search for "conflicts with" minds the case, so this text gives no name.
    QTest::newRow("other case") << installFoo << QStringLiteral("Error: Cask 'foo' Conflicts With 'bar'.")
                                << QStringLiteral("unknown conflict");
    // --cask is the last argument, so there is no word after it to read; the lookup must not run
    // past the end of the list.
    QTest::newRow("--cask last") << QStringList{QStringLiteral("install"), QStringLiteral("--cask")}
                                 << QStringLiteral("Error: Cask 'foo' conflicts with 'bar'.")
                                 << QStringLiteral("unknown conflict");
    QTest::newRow("no --cask") << QStringList{QStringLiteral("install"), QStringLiteral("foo")}
                               << QStringLiteral("Error: Cask 'foo' conflicts with 'bar'.")
                               << QStringLiteral("unknown conflict");
}

void tst_HomebrewFailureMessages::caskConflict()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, diagnostic);
    QFETCH(QString, expected);
    // The bars make the place of each value visible, which a real sentence would hide.
    LocalizationTable::Override table({
        {QStringLiteral("error.caskConflict"), QStringLiteral("%1$@|%2$@|%3$@")},
        {QStringLiteral("error.caskConflictUnknown"), QStringLiteral("unknown conflict")},
    });
    QCOMPARE(failed(Kind::caskConflict, diagnostic, arguments).errorDescription(), expected);
}

// With no entry for the format, the result is the three values joined without anything between
// them: "foo", "bar" and "bar" again.
void tst_HomebrewFailureMessages::caskConflictMessageWithoutEntry()
{
    LocalizationTable::Override table({});
    QCOMPARE(LocalHomebrewError::caskConflictMessage(QStringLiteral("foo"), QStringLiteral("bar")),
             QStringLiteral("foobarbar"));
}

// The name is what follows "required by ". It runs as far as the characters allowed in a cask
// name.
void tst_HomebrewFailureMessages::caskDependency_data()
{
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<QString>("expected");
    const QString named = QStringLiteral("This can't be uninstalled because “bar” needs it. Uninstall “bar” first, then "
                                         "try again.");
    QTest::newRow("name ends at the comma") << QStringLiteral("Error: foo is required by bar, which is installed.")
                                            << named;
    // Letters, digits and the signs "@", ".", "+", "_" and "-" all belong to the name, and the end
    // of the text may end it.
    QTest::newRow("name with version sign")
        << QStringLiteral("required by bar@2.1+x_y-z")
        << QStringLiteral("This can't be uninstalled because “bar@2.1+x_y-z” needs it. Uninstall “bar@2.1+x_y-z” "
                          "first, then try again.");
    // Without "required by" there is no name, so the sentence speaks of another app instead of
    // leaving an empty pair of quotes.
    QTest::newRow("no name") << QStringLiteral("Error: Refusing to uninstall foo.")
                             << QStringLiteral("This can't be uninstalled because another installed app needs it. "
                                               "Uninstall that app first, then try again.");
}

void tst_HomebrewFailureMessages::caskDependency()
{
    QFETCH(QString, diagnostic);
    QFETCH(QString, expected);
    QCOMPARE(failed(Kind::caskDependency, diagnostic).errorDescription(), expected);
}

// On macOS the text names the brew path for the processor, so the expected value is chosen while
// the test runs; elsewhere one text serves all machines.
void tst_HomebrewFailureMessages::incompatibleBrewPathNamesThisMachinesBrew()
{
    LocalizationTable::Override table({});
#if defined(Q_OS_MACOS)
    const QString expected =
        isArm64Machine()
            ? QStringLiteral("This Mac requires Apple Silicon Homebrew. Choose /opt/homebrew/bin/brew in Settings.")
            : QStringLiteral("This Mac requires Intel Homebrew. Choose /usr/local/bin/brew in Settings.");
#else
    const QString expected = QStringLiteral("The brew chosen in Settings is built for another processor than this "
                                            "computer's. Choose the brew that suits this computer in Settings › "
                                            "Homebrew.");
#endif
    QCOMPARE(LocalHomebrewError::incompatibleBrewPath().errorDescription(), expected);
}

// Goes the whole way from brew's output to the message, unlike the rows built with failed().
void tst_HomebrewFailureMessages::platformUnsupportedNamesThisSystem()
{
    LocalizationTable::Override table({});
#if defined(Q_OS_MACOS)
    const QString expected =
        QStringLiteral("This app is not available for this Mac's processor architecture or macOS version.");
#else
    const QString expected =
        QStringLiteral("This app is not available for this computer's processor architecture or operating system.");
#endif
    const HomebrewCommandFailure refusal = HomebrewCommandFailure::classify(
        installFoo, 1, QStringLiteral("Error: firefox: This cask requires macOS."), false, false);
    // Checked first, so that a wrong classification is reported as such and not as a wrong text.
    QCOMPARE(refusal.kind, Kind::platformUnsupported);
    QCOMPARE(LocalHomebrewError::brewCommandFailed(refusal).errorDescription(), expected);
}

// An askpass error reports the kind it was given, and a failed run the kind of its run. The other
// errors here have a kind fixed by the way they are made.
void tst_HomebrewFailureMessages::failureKind_data()
{
    QTest::addColumn<LocalHomebrewError>("error");
    QTest::addColumn<QString>("failureClass");
    // The stage is not part of the result: storageFull was passed in, so "storage-full" comes out.
    QTest::newRow("askpass carries its kind")
        << LocalHomebrewError::askpassUnavailable(AskpassFailureStage::directory, Kind::storageFull)
        << QStringLiteral("storage-full");
    QTest::newRow("app bundle") << LocalHomebrewError::appBundleNotFound(QStringLiteral("foo"))
                                << QStringLiteral("app-bundle-not-found");
    QTest::newRow("failed run") << failed(Kind::checksumMismatch) << QStringLiteral("checksum-mismatch");
    QTest::newRow("no brew") << LocalHomebrewError::brewBinaryNotFound() << QStringLiteral("brew-binary-not-found");
    QTest::newRow("incompatible") << LocalHomebrewError::incompatibleBrewPath()
                                  << QStringLiteral("incompatible-brew-path");
}

// Compares with literal texts, so a change to the spelling of one of these raw values is noticed
// here.
void tst_HomebrewFailureMessages::failureKind()
{
    QFETCH(LocalHomebrewError, error);
    QFETCH(QString, failureClass);
    QCOMPARE(rawValue(error.failureKind()), failureClass);
}

QTEST_GUILESS_MAIN(tst_HomebrewFailureMessages)
#include "tst_HomebrewFailureMessages.moc"
