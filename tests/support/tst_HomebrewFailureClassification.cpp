/*
 * Gives saved and hand-written brew output to HomebrewCommandFailure::classify and compares the
 * failure kind it returns with the one a row expects. The methods ending in _data declare the
 * columns through addColumns and then add rows through addRow; Qt Test runs the slot of the same
 * base name once for each row. Those slots share check(), which fetches the columns by name and
 * calls classify. The last two slots have no rows and call classify themselves, to look at the
 * stored run and at the effect of the default locale.
 */
#include "support/HomebrewFailure.h"

#include "TestSupport.h"

#include <QLocale>
#include <QtTest>

using namespace tarnova;
using Kind = HomebrewFailureKind;

// A column's values are kept as QVariant, so its type must be known to Qt's meta-type system. The
// macro has to stand at global scope, before the type is first used in addColumn.
Q_DECLARE_METATYPE(tarnova::HomebrewFailureKind)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Default arguments of a row. Rows whose result depends on the command, such as those with
// --adopt, pass a list of their own.
const QStringList installFoo{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("foo")};

// Turns a short name into a fixture path and decodes the bytes as UTF-8:
// "install-sha256-mismatch-2025" reads support/brew-failures/install-sha256-mismatch-2025.txt.
QString failureOutput(const char* name)
{
    return QString::fromUtf8(test::readFixture(QStringLiteral("support/brew-failures/%1.txt").arg(QLatin1String(name))));
}

// Must run before the first addRow of a _data method. The order of the columns is the order in
// which addRow streams its values, and the names are those of the variables in check(). Qt Test
// compares the type of each streamed value with its column, but the two optional columns have the
// same type, so swapping them in one place alone would go unnoticed.
void addColumns()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // An empty optional means that the caller does not know, which is a different input from
    // false: see the sudo refusal rows of askpassAdjustment_data.
    QTest::addColumn<std::optional<bool>>("isArm64");
    QTest::addColumn<std::optional<bool>>("askpassPromptCancelled");
    QTest::addColumn<Kind>("expected");
}

// A run of `brew install --cask foo` with exit status 1, without the
// architecture rule or the askpass adjustment unless a row asks for them.
void addRow(const char* name, const QString& output, Kind expected, const QStringList& arguments = installFoo,
            int exitCode = 1, std::optional<bool> isArm64 = std::nullopt,
            std::optional<bool> askpassPromptCancelled = std::nullopt)
{
    // The expected kind is the third parameter but the last column, so it is streamed last.
    QTest::newRow(name) << output << arguments << exitCode << isArm64 << askpassPromptCancelled << expected;
}

// Lets a row pass a plain literal. For a literal this overload wins over the one taking QString,
// which would need a user-defined conversion.
void addRow(const char* name, const char* output, Kind expected, const QStringList& arguments = installFoo,
            int exitCode = 1, std::optional<bool> isArm64 = std::nullopt,
            std::optional<bool> askpassPromptCancelled = std::nullopt)
{
    // The converted QString selects the other overload, so this does not call itself.
    addRow(name, QString::fromUtf8(output), expected, arguments, exitCode, isArm64, askpassPromptCancelled);
}

} // namespace

// Qt Test finds the tests through the private slots: a slot ending in _data supplies rows for its
// partner and is not run as a test itself.
class tst_HomebrewFailureClassification : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realOutput_data();
    void realOutput() { check(); }
    void eachRule_data();
    void eachRule() { check(); }
    void ruleOrder_data();
    void ruleOrder() { check(); }
    void askpassAdjustment_data();
    void askpassAdjustment() { check(); }
    void keepsTheRunAsPassed();
    void lowerCasingIgnoresTheLocale();

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test without rows,
    // and its QFETCH lines need a current row.
    void check();
};

// Nothing may follow a call of this in a slot as if it had passed: a failed QCOMPARE returns from
// here, not from the slot. The present slots do nothing else.
void tst_HomebrewFailureClassification::check()
{
    // QFETCH looks the column up by the variable's name while the test runs, so a column renamed
    // in addColumns alone still compiles and then fails here.
    QFETCH(QString, output);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(std::optional<bool>, isArm64);
    QFETCH(std::optional<bool>, askpassPromptCancelled);
    QFETCH(Kind, expected);
    const HomebrewCommandFailure failure =
        HomebrewCommandFailure::classify(arguments, exitCode, output, isArm64, askpassPromptCancelled);
    // Compares the kinds by their text, so that a failure prints readable names for both sides.
    QCOMPARE(rawValue(failure.kind), rawValue(expected));
}

// Rows from saved output. Some files are used twice with other arguments or another askpass flag,
// which shows that the kind depends on more than the text.
void tst_HomebrewFailureClassification::realOutput_data()
{
    addColumns();
    const QStringList upgradeKeka{QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("keka")};
    const QStringList uninstall{QStringLiteral("uninstall"), QStringLiteral("--cask"), QStringLiteral("gstreamer-runtime")};
    const QStringList adopt{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("--adopt"),
                            QStringLiteral("charles")};

    addRow("app already there", failureOutput("install-already-an-app-2017"), Kind::appConflict);
    // The same output as the row above; the --adopt argument alone turns appConflict into
    // adoptVersionMismatch.
    addRow("app already there, adopting", failureOutput("install-already-an-app-2017"), Kind::adoptVersionMismatch,
           adopt);
    addRow("SHA256 mismatch", failureOutput("install-sha256-mismatch-2025"), Kind::checksumMismatch);
    // With the askpass flag false, a sudo refusal means that the prompt was never answered by a
    // cancel, so askpassUnavailable is expected. The next row changes the flag to true and gets
    // sudoDeclined from the same text.
    addRow("sudo without askpass", failureOutput("uninstall-sudo-password-required-2026"), Kind::askpassUnavailable,
           uninstall, 1, false, false);
    addRow("sudo, prompt cancelled", failureOutput("uninstall-sudo-password-required-2026"), Kind::sudoDeclined,
           uninstall, 1, false, true);
    addRow("app source not there", failureOutput("upgrade-app-source-not-there-2020"), Kind::missingArtifactSource,
           upgradeKeka);
    addRow("no cask with this name", failureOutput("install-no-cask-with-this-name-2020"), Kind::unknownCask);
    // Here and in the next row the kind must be the same whichever of the curl line and the
    // download line comes first.
    addRow("curl 22 then download failed", failureOutput("install-download-failed-404-2020"), Kind::downloadBroken);
    addRow("download failed then curl 56", failureOutput("install-download-failed-404-2026"), Kind::downloadBroken);
    // Unknown is the answer of the text rules here. The next row has the same output with the flag
    // set to true, and an unknown result then becomes sudoDeclined.
    addRow("permission denied outside Homebrew", failureOutput("install-moving-app-permission-denied-2017"),
           Kind::unknown, installFoo, 1, false, false);
    addRow("permission denied outside Homebrew, prompt cancelled",
           failureOutput("install-moving-app-permission-denied-2017"), Kind::sudoDeclined, installFoo, 1, false, true);
    // The exit code is 1 although the output reports a finished upgrade, so the run gets a kind of
    // its own rather than unknown.
    addRow("upgraded, then nonzero exit", failureOutput("upgrade-successfully-upgraded-2020"),
           Kind::exitNonzeroAfterSuccess, upgradeKeka);
}

// Short texts, each aimed at one wording of a rule. When a rule gains a new wording, add a row
// here; when two rules could both match a text, add it to ruleOrder_data.
void tst_HomebrewFailureClassification::eachRule_data()
{
    addColumns();
    const QStringList adopt{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("--adopt"),
                            QStringLiteral("foo")};

    // The text says that brew runs as Intel while the flag says the machine is ARM. This
    // contradiction makes it brewArchitectureMismatch; the row below is the reverse case.
    addRow("architecture, arm machine",
           "Error: Cask foo depends on hardware architecture being one of [{type: :intel, bits: 64}], but you are "
           "running {type: :intel, bits: 64}.",
           Kind::brewArchitectureMismatch, installFoo, 1, true);
    addRow("architecture, intel machine",
           "Error: Cask foo depends on hardware architecture being one of [{type: :arm, bits: 64}], but you are "
           "running {type: :arm, bits: 64}.",
           Kind::brewArchitectureMismatch, installFoo, 1, false);
    addRow("App Management sentence", "Error: Tarnova does not have App Management permissions.",
           Kind::permissionDenied);
    // The rule needs the cp line to hold both a path in /Applications and the refusal.
    // ruleOrder_data has the near misses.
    addRow("App Management cp line", "cp: /Applications/Foo.app/Contents: Operation not permitted",
           Kind::permissionDenied);
    addRow("sudo environment policy", "sudo: sorry, you are not allowed to preserve the environment",
           Kind::sudoPolicyDenied);
    addRow("sudo command policy", "Sorry, user alice is not allowed to execute '/bin/rm' as root on mac.",
           Kind::sudoPolicyDenied);
    addRow("sudo wrong password", "sudo: 3 incorrect password attempts", Kind::sudoWrongPassword);
    addRow("sudo no password", "sudo: no password was provided", Kind::sudoDeclined);
    addRow("sudo password required", "sudo: a password is required", Kind::sudoDeclined);
    addRow("sudo not admin", "alice is not in the sudoers file.  This incident will be reported.",
           Kind::sudoNotAdmin);
    // Exit codes 9, 15 and 130 count as killed when there is no output. The next two rows hold
    // only spaces and line ends, which must count as no output too.
    addRow("killed by SIGKILL", "", Kind::processKilled, installFoo, 9);
    addRow("killed by SIGTERM", "  \n\n", Kind::processKilled, installFoo, 15);
    addRow("interrupted", "\r\n", Kind::processKilled, installFoo, 130);
    addRow("bad cpu in portable ruby",
           "/opt/homebrew/Library/Homebrew/vendor/portable-ruby/current/bin/ruby: Bad CPU type in executable",
           Kind::brewArchitectureMismatch);
    addRow("bad cpu in brew.sh", "/usr/local/Homebrew/Library/Homebrew/brew.sh: line 1: Bad CPU type in executable",
           Kind::brewArchitectureMismatch);
    addRow("ruby download", "Error: Failed to download ruby from GitHub Packages.", Kind::portableRubyUnavailable);
    addRow("ruby upgrade", "Error: Failed to upgrade Homebrew Portable Ruby!", Kind::portableRubyUnavailable);
    // This text also contains "is already installed", the wording of the row below, so the rule
    // for a newer version has to win over the plain one.
    addRow("newer package", "installer: A newer version of Foo is already installed.", Kind::packageNewerInstalled);
    addRow("same package", "installer: Foo 1.2 is already installed.", Kind::packageAlreadyInstalled);
    addRow("package upgrade", "installer: The upgrade failed. (The Installer encountered an error.)",
           Kind::packageUpgradeFailed);
    addRow("package install", "installer: The install failed. (The Installer encountered an error.)",
           Kind::packageInstallerFailed);
    // The quoted command contains sudo, yet the failure belongs to the installer and must not be
    // taken for a sudo refusal.
    addRow("installer command",
           "Error: Failure while executing; `/usr/bin/sudo -u root -E -- /usr/sbin/installer -pkg "
           "/opt/homebrew/Caskroom/foo/1.2/Foo.pkg -target /` exited with 1.",
           Kind::packageInstallerFailed);
    addRow("uninstall script", "Error: uninstall script /Applications/Foo.app/Contents/Resources/uninstall.sh does "
                               "not exist.",
           Kind::missingUninstallScript);
    addRow("read-only disk image", "cp: /private/tmp/homebrew-dmg-abc/Foo.app: Read-only file system",
           Kind::dmgReadOnly);
    // The four hdiutil rows go from special to general: cancelled and busy have their own kinds,
    // and a bare "attach failed" is left as dmgMountFailed. The busy texts contain "attach failed"
    // as well, so their rule must win.
    addRow("disk image cancelled", "hdiutil: attach canceled", Kind::dmgMountCancelled);
    addRow("disk image busy", "hdiutil: attach failed - Resource busy", Kind::dmgMountBusy);
    // The reason arrives in the system's language, so the German wording has to be matched besides
    // the English one.
    addRow("disk image busy, German", "hdiutil: attach failed - Ressource ist belegt", Kind::dmgMountBusy);
    addRow("disk image failed", "hdiutil: attach failed", Kind::dmgMountFailed);
    addRow("cask loader", "Error: undefined method `foo' for an instance of Cask::DSL\n"
                          "/opt/homebrew/Library/Homebrew/cask/cask_loader.rb:123:in `load'",
           Kind::homebrewRuntimeIncompatible);
    addRow("invalid definition", "Error: Cask 'foo' definition is invalid: unknown key: :bar",
           Kind::homebrewRuntimeIncompatible);
    addRow("require sha", "Error: Cask 'foo' does not have a sha256 checksum defined and was not installed.\n"
                          "This is because you are using --require-sha.",
           Kind::requireSHAPolicy);
    addRow("different checksum", "Error: File foo.dmg reports different checksum: abc", Kind::checksumMismatch);
    addRow("checksum, today's wording", "Error: SHA-256 mismatch", Kind::checksumMismatch);
    addRow("quarantine", "Error: Foo.app was not quarantined properly.", Kind::quarantineInvalid);
    // The path decides. The same sentence about an app in /Applications is an adopt or app
    // conflict, while one inside the Caskroom is strandedCaskroomApp.
    addRow("stale Caskroom app", "Error: It seems there is already an App at '/opt/homebrew/Caskroom/foo/1.0/Foo.app'.",
           Kind::strandedCaskroomApp);
    addRow("different app", "Error: It seems the existing App is different from the one being installed.",
           Kind::adoptVersionMismatch);
    addRow("adopt over an app", "Error: It seems there is already an App at '/Applications/Foo.app'.",
           Kind::adoptVersionMismatch, adopt);
    addRow("no casks found", "Error: No casks found for foo.", Kind::unknownCask);
    addRow("not installed", "Error: Cask 'foo' is not installed.", Kind::notInstalled);
    addRow("binary in the way", "Error: It seems there is already a Binary at '/opt/homebrew/bin/foo'.",
           Kind::binaryConflict);
    addRow("conflicting cask", "Error: Cask 'foo' conflicts with 'bar'.", Kind::caskConflict);
    // The line break falls inside the sentence, so the rule cannot expect the whole of it on one
    // line.
    addRow("required by another cask", "Error: Refusing to uninstall /opt/homebrew/Caskroom/foo\nbecause it is "
                                       "required by bar, which is currently installed.",
           Kind::caskDependency);
    // "There is already a" is shared with the App and Binary rows, which have their own kinds; a
    // Font falls to the general artifactConflict.
    addRow("font in the way", "Error: It seems there is already a Font at '/Users/me/Library/Fonts/Foo.ttf'.",
           Kind::artifactConflict);
    addRow("locked", "Error: A `brew install --cask foo` process has already locked /opt/homebrew/locks/foo.",
           Kind::brewBusy);
    addRow("gave up waiting", "Error: Gave up after waiting 60 seconds for the lock.", Kind::brewBusy);
    addRow("wait for it", "Another brew process is active. Please wait for it to finish.", Kind::brewBusy);
    addRow("already running", "Error: Another `brew update` process is already running.", Kind::brewBusy);
    // Both this row and the next begin with "No such file or directory". What follows tells them
    // apart: rmdir on a lock, or the rename of an incomplete download.
    addRow("lock removed", "Errno::ENOENT: No such file or directory @ dir_s_rmdir - "
                           "/opt/homebrew/var/homebrew/locks/foo.lock",
           Kind::brewLockCleanupRace);
    addRow("download renamed", "Errno::ENOENT: No such file or directory @ rb_file_s_rename - "
                               "(/Users/me/Library/Caches/Homebrew/downloads/abc--Foo.dmg.incomplete)",
           Kind::downloadCacheRace);
    addRow("disk full", "Errno::ENOSPC: No space left on device @ io_write", Kind::storageFull);
    // A permission error counts here for Homebrew's own places: its temporary folder and the two
    // prefixes in this and the next two rows. A path on the user's desktop stays unknown in
    // ruleOrder_data.
    addRow("tmp permission", "Errno::EACCES: Permission denied @ rb_sysopen - /private/tmp/homebrew-unpack",
           Kind::filesystemPermissionDenied);
    addRow("arm prefix permission", "Permission denied @ dir_s_mkdir - /opt/homebrew/Caskroom/foo",
           Kind::filesystemPermissionDenied);
    addRow("intel prefix permission", "Permission denied @ apply2files - /usr/local/Homebrew/foo",
           Kind::filesystemPermissionDenied);
    addRow("not writable", "The following directories are not writable by your user:\n/opt/homebrew/share",
           Kind::homebrewNotWritable);
    addRow("macOS too old", "Error: This cask does not run on macOS versions older than Sonoma.",
           Kind::platformUnsupported);
    // Without the "but you are running" part there is nothing to compare with the machine, so this
    // is the app's own limit.
    addRow("architecture unmet", "Error: Cask foo depends on hardware architecture being one of [{type: :arm}].",
           Kind::platformUnsupported);
    addRow("OS X unsupported", "Error: The current OS X version is not supported.", Kind::platformUnsupported);
    addRow("macOS unsupported", "Error: The current macOS version is not supported.", Kind::platformUnsupported);
    addRow("Linux only", "Error: foo requires Linux.", Kind::platformUnsupported);
    addRow("macOS only, on Linux", "Error: firefox: This cask requires macOS.", Kind::platformUnsupported);
    addRow("not upgrading", "Error: Not upgrading foo, the latest version is already installed", Kind::upgradeRefused);
    // One row for each curl exit code that counts as a network failure. Code "6" gives the row
    // "curl 6" with the text "curl: (6) Something went wrong", so the number alone must decide.
    for (const char* code : {"5", "6", "7", "18", "28", "35", "56", "92"}) {
        // A named variable, so that the bytes behind constData() live until addRow has returned.
        const QByteArray name = QByteArray("curl ") + code;
        addRow(name.constData(), QStringLiteral("curl: (%1) Something went wrong").arg(QLatin1String(code)),
               Kind::networkFailure);
    }
    addRow("Python resolver", "urllib3.exceptions.NameResolutionError: failed", Kind::networkFailure);
    addRow("could not resolve", "Could not resolve host: example.com", Kind::networkFailure);
    addRow("failed to resolve", "Failed to resolve 'ghcr.io'", Kind::networkFailure);
    // Code 22 is left out of the loop above because it reports an HTTP error: the host answered,
    // so the download is broken rather than the network.
    addRow("curl 22", "curl: (22) The requested URL returned error: 404", Kind::downloadBroken);
    addRow("API package", "Error: Cannot download non-corrupt https://formulae.brew.sh/api/cask.jws.json!",
           Kind::brewAPIUnavailable);
    addRow("download failed", "Error: Download failed on Cask 'foo' with message: timeout", Kind::downloadFailed);
    // Empty output with exit code 1 is not a kill. Compare the rows with codes 9, 15 and 130.
    addRow("nothing said", "", Kind::noDiagnosticOutput);
    addRow("something else", "Error: the flux capacitor is out of alignment", Kind::unknown);
}

// Texts that match two rules, or nearly match one. The expected kind fixes which rule wins, so
// reordering the rules in classify shows up here.
void tst_HomebrewFailureClassification::ruleOrder_data()
{
    addColumns();
    addRow("sudo before storage", "alice is not in the sudoers file.\nNo space left on device", Kind::sudoNotAdmin);
    // The sudo line comes first in the output, yet permissionDenied is expected: the order of the
    // rules counts, not that of the lines.
    addRow("App Management before sudo",
           "sudo: a password is required\ncp: /Applications/Foo.app/Contents: Operation not permitted",
           Kind::permissionDenied);
    // Case matters for this path, although other rules match in any case, as
    // lowerCasingIgnoresTheLocale shows.
    addRow("App Management needs the folder's own case", "cp: /applications/Foo.app/Contents: Operation not permitted",
           Kind::unknown);
    addRow("App Management needs one line", "cp: /Applications/Foo.app/Contents: failed\nOperation not permitted",
           Kind::unknown);
    // The text has brew running as Intel, but with no machine flag nothing contradicts it. The
    // next row passes false, which agrees with the text, and ends in the same kind.
    addRow("architecture mismatch, no machine flag",
           "Error: Cask foo depends on hardware architecture being one of [{type: :arm, bits: 64}], but you are "
           "running {type: :intel, bits: 64}.",
           Kind::platformUnsupported);
    addRow("architecture mismatch, intel machine",
           "Error: Cask foo depends on hardware architecture being one of [{type: :arm, bits: 64}], but you are "
           "running {type: :intel, bits: 64}.",
           Kind::platformUnsupported, installFoo, 1, false);
    // Exit code 15 alone is not enough; output that is not blank goes through the text rules
    // instead.
    addRow("killed only without output", "Error: something", Kind::unknown, installFoo, 15);
    addRow("blank output with exit 1", "\n\n", Kind::noDiagnosticOutput);
    addRow("hdiutil without attach", "hdiutil: detach failed", Kind::unknown);
    // The arguments hold --adopt, which would give adoptVersionMismatch for an app in
    // /Applications, but the Caskroom path is judged first.
    addRow("stranded app whatever the arguments",
           "Error: It seems there is already an App at '/opt/homebrew/Caskroom/foo/1.0/Foo.app'.",
           Kind::strandedCaskroomApp,
           {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("--adopt"), QStringLiteral("foo")});
    // "--adopt=yes" is not the argument "--adopt", so the plain appConflict remains.
    addRow("adopt flag must be exact", "Error: It seems there is already an App at '/Applications/Foo.app'.",
           Kind::appConflict,
           {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("--adopt=yes"), QStringLiteral("foo")});
    // Codes 7 and 56 are both network failures in eachRule_data. The HTTP status in the second
    // line shows that a server answered, and that outweighs them.
    addRow("HTTP error is not a network failure",
           "curl: (7) Failed to connect\ncurl: (56) The requested URL returned error: 404", Kind::downloadBroken);
    // The second line alone would give downloadFailed; the curl line names the cause and must win.
    addRow("network before download table",
           "curl: (6) Could not resolve host: example.com\nError: Download failed on Cask 'foo'",
           Kind::networkFailure);
    addRow("permission denied outside Homebrew", "Permission denied @ rb_sysopen - /Users/me/Desktop/foo",
           Kind::unknown);
}

// Rows for the step that corrects the kind by the askpass flag. True turns noDiagnosticOutput and
// unknown into sudoDeclined, false turns a sudo refusal into askpassUnavailable, and an empty flag
// changes nothing. Kinds with a clear cause of their own, such as processKilled or
// checksumMismatch, stay as they are.
void tst_HomebrewFailureClassification::askpassAdjustment_data()
{
    addColumns();
    const char* sudo = "sudo: a password is required";
    addRow("no output, marker absent", "", Kind::noDiagnosticOutput, installFoo, 1, false, false);
    addRow("no output, marker present", "", Kind::sudoDeclined, installFoo, 1, false, true);
    addRow("sudo refusal, marker absent", sudo, Kind::askpassUnavailable, installFoo, 1, false, false);
    addRow("sudo refusal, marker present", sudo, Kind::sudoDeclined, installFoo, 1, false, true);
    // The flag is left empty here, so the refusal keeps the kind that the text rules gave it.
    addRow("sudo refusal, no flag", sudo, Kind::sudoDeclined);
    addRow("unknown, marker present", "Error: strange", Kind::sudoDeclined, installFoo, 1, false, true);
    // The output is blank, but exit code 15 has already made this processKilled, which the flag
    // must not overwrite.
    addRow("killed stays killed", "\n  \n", Kind::processKilled, installFoo, 15, false, true);
    addRow("classified stays", "Error: SHA256 mismatch", Kind::checksumMismatch, installFoo, 1, false, true);
}

// The mixed case and the final line break are there on purpose: a result that stored a lower-cased
// or trimmed copy of the output would not compare equal.
void tst_HomebrewFailureClassification::keepsTheRunAsPassed()
{
    const QString output = QStringLiteral("Error: SHA256 Mismatch\n");
    const HomebrewCommandFailure failure = HomebrewCommandFailure::classify(installFoo, 1, output, true, false);
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(failure, (HomebrewCommandFailure{installFoo, 1, output, Kind::checksumMismatch}));
}

// With Turkish rules "IS NOT IN" would become "ıs not ın" and miss the sudoers rule, so the text
// is given in capitals.
void tst_HomebrewFailureClassification::lowerCasingIgnoresTheLocale()
{
    // Turkish maps "I" to dotless "ı"; the fragments must still match.
    const QLocale previous;
    // The default locale belongs to the whole process, so it is changed just for the one call.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const Kind kind = HomebrewCommandFailure::classify(installFoo, 1, QStringLiteral("ALICE IS NOT IN THE SUDOERS FILE"),
                                                       false, std::nullopt)
                          .kind;
    // Put back before the comparison, because a failed QCOMPARE returns at once and would leave
    // the later code under the Turkish locale.
    QLocale::setDefault(previous);
    QCOMPARE(rawValue(kind), rawValue(Kind::sudoNotAdmin));
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_HomebrewFailureClassification)
#include "tst_HomebrewFailureClassification.moc"
