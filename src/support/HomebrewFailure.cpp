/*
 * Boils the output of a failed brew run down to one failure kind by looking for known message
 * fragments. The rules and tables run in a fixed order and the first hit wins, so a specific rule
 * has to stand before a general one that the same output would also satisfy. What the askpass
 * prompt reported then corrects the result where sudo may be involved. The error class at the end
 * maps its own cases onto the same kinds.
 */
#include "HomebrewFailure.h"

#include "NewlineCharacters.h"

#include <array>

namespace tarnova {
namespace {

using Kind = HomebrewFailureKind;

// One row of a match table: every fragment (lower case) must occur; unused
// fragment slots stay null.
struct Match {
    // The fragments may occur in any order and on different lines, since the whole output is
    // searched as one text. The search is case-sensitive, so a capital letter here would never
    // match the lowered text.
    std::array<const char16_t*, 3> fragments;
    Kind kind;
};

bool matches(const QString& text, const Match& row)
{
    for (const char16_t* fragment : row.fragments)
        if (fragment && !text.contains(QStringView(fragment)))
            return false;
    return true;
}

// The order of the rows decides when several match, so a narrow row belongs above a broad one.
template <std::size_t N>
std::optional<Kind> firstMatch(const QString& text, const Match (&table)[N])
{
    for (const Match& row : table)
        if (matches(text, row))
            return row.kind;
    return std::nullopt;
}

// Output with both "1 incorrect password attempt" and "sudo: a password is required" counts as a
// wrong password, because that row comes first.
const Match sudoTable[] = {
    {{u"sorry, you are not allowed to preserve the environment"}, Kind::sudoPolicyDenied},
    {{u"is not allowed to execute"}, Kind::sudoPolicyDenied},
    {{u"incorrect password attempt"}, Kind::sudoWrongPassword},
    {{u"sudo: no password was provided"}, Kind::sudoDeclined},
    {{u"sudo: a password is required"}, Kind::sudoDeclined},
    {{u"is not in the sudoers file"}, Kind::sudoNotAdmin},
};

const Match rubyTable[] = {
    {{u"failed to download ruby"}, Kind::portableRubyUnavailable},
    {{u"failed to upgrade homebrew portable ruby"}, Kind::portableRubyUnavailable},
};

// "installer: a newer version of X is already installed" fits the first two rows, and the first
// keeps it from passing for a plain reinstall. The bare installer command line is the fallback for
// output that names no closer reason.
const Match packageTable[] = {
    {{u"a newer version of", u"is already installed"}, Kind::packageNewerInstalled},
    {{u"installer:", u"is already installed"}, Kind::packageAlreadyInstalled},
    {{u"installer:", u"the upgrade failed"}, Kind::packageUpgradeFailed},
    {{u"installer: the install failed"}, Kind::packageInstallerFailed},
    {{u"/usr/sbin/installer -pkg"}, Kind::packageInstallerFailed},
    {{u"uninstall script", u"does not exist"}, Kind::missingUninstallScript},
};

const Match checksumTable[] = {
    {{u"does not have a sha256 checksum defined", u"--require-sha"}, Kind::requireSHAPolicy},
    {{u"reports different checksum"}, Kind::checksumMismatch},
    {{u"sha256 mismatch"}, Kind::checksumMismatch},
    // Today's Homebrew spells it "SHA-256 mismatch".
    {{u"sha-256 mismatch"}, Kind::checksumMismatch},
    {{u"was not quarantined properly"}, Kind::quarantineInvalid},
};

// The last row takes the artifacts that have no row of their own. "already a binary at" also fits
// its wording and so has to be caught earlier, while "already an app at" does not, as the fragment
// wants a space right after the "a".
const Match conflictTable[] = {
    {{u"is not there"}, Kind::missingArtifactSource},
    {{u"no cask with this name exists"}, Kind::unknownCask},
    {{u"no casks found"}, Kind::unknownCask},
    {{u"is not installed"}, Kind::notInstalled},
    {{u"already a binary at"}, Kind::binaryConflict},
    {{u"already an app at"}, Kind::appConflict},
    {{u"conflicts with"}, Kind::caskConflict},
    {{u"refusing to uninstall"}, Kind::caskDependency},
    {{u"it seems there is already a ", u" at '"}, Kind::artifactConflict},
};

// This table is read before the network and download rules, so a full disk is reported as such
// even when curl printed an error too. The success message stands last, so that any cause named
// above it wins.
const Match environmentTable[] = {
    {{u"process has already locked"}, Kind::brewBusy},
    {{u"gave up after waiting"}, Kind::brewBusy},
    {{u"please wait for it to finish"}, Kind::brewBusy},
    {{u"is already running"}, Kind::brewBusy},
    {{u"no such file or directory", u".lock", u"dir_s_rmdir"}, Kind::brewLockCleanupRace},
    {{u"no such file or directory", u".incomplete", u"library/caches/homebrew/downloads"}, Kind::downloadCacheRace},
    {{u"no space left on device"}, Kind::storageFull},
    {{u"permission denied", u"/private/tmp/homebrew"}, Kind::filesystemPermissionDenied},
    {{u"permission denied", u"/opt/homebrew"}, Kind::filesystemPermissionDenied},
    {{u"permission denied", u"/usr/local/homebrew"}, Kind::filesystemPermissionDenied},
    {{u"not writable by your user"}, Kind::homebrewNotWritable},
    {{u"this cask does not run on macos versions"}, Kind::platformUnsupported},
    {{u"depends on hardware architecture"}, Kind::platformUnsupported},
    {{u"current os x version is not supported"}, Kind::platformUnsupported},
    {{u"current macos version is not supported"}, Kind::platformUnsupported},
    {{u"requires linux"}, Kind::platformUnsupported},
    // Today's brew on Linux refuses a macOS-only cask this way.
    {{u"requires macos"}, Kind::platformUnsupported},
    {{u"error: not upgrading"}, Kind::upgradeRefused},
    {{u"successfully upgraded!"}, Kind::exitNonzeroAfterSuccess},
};

const Match downloadTable[] = {
    {{u"the requested url returned error:"}, Kind::downloadBroken},
    {{u"cannot download non-corrupt"}, Kind::brewAPIUnavailable},
    {{u"download failed on cask"}, Kind::downloadFailed},
};

// Finds a brew that runs for the other processor than the machine has: on arm64, a message saying
// that it runs on intel gives the mismatch. If the message names the machine's real processor, the
// cask itself does not fit, and environmentTable later makes that platformUnsupported.
std::optional<Kind> architectureRule(const QString& text, std::optional<bool> isArm64)
{
    if (!isArm64 || !text.contains(u"depends on hardware architecture"))
        return std::nullopt;
    const QStringView running = *isArm64 ? u"but you are running {type: :intel" : u"but you are running {type: :arm";
    if (text.contains(running))
        return Kind::brewArchitectureMismatch;
    return std::nullopt;
}

// Takes the output in its original case, because "/Applications/" is compared exactly.
std::optional<Kind> appManagementRule(const QString& output)
{
    if (output.contains(u"does not have App Management permissions", Qt::CaseInsensitive))
        return Kind::permissionDenied;
    qsizetype start = 0;
    const qsizetype length = output.size();
    // Runs one step past the last character, so that a final line without a newline is checked
    // too. The three fragments must share a line, or a refusal about another file would be blamed
    // on an app mentioned elsewhere.
    for (qsizetype i = 0; i <= length; ++i) {
        if (i < length && !isNewlineCharacter(output.at(i)))
            continue;
        const QStringView line = QStringView(output).mid(start, i - start);
        if (line.contains(u"Operation not permitted", Qt::CaseInsensitive) && line.contains(u"/Applications/")
            && line.contains(u".app", Qt::CaseInsensitive))
            return Kind::permissionDenied;
        start = i + 1;
    }
    return std::nullopt;
}

std::optional<Kind> killedAndProcessorRule(const QString& text, const QString& output, qint32 exitCode)
{
    // These exit codes count only when nothing but white space was printed. With exit code 9 and
    // "curl: (6)" in the output, the later rules still find networkFailure.
    if ((exitCode == 9 || exitCode == 15 || exitCode == 130) && output.trimmed().isEmpty())
        return Kind::processKilled;
    // The message must also point at brew's own Ruby or start script, as any other program could
    // fail with the same words.
    if (text.contains(u"bad cpu type in executable")
        && (text.contains(u"portable-ruby") || text.contains(u"homebrew/brew.sh")))
        return Kind::brewArchitectureMismatch;
    return firstMatch(text, rubyTable);
}

std::optional<Kind> diskImageRule(const QString& text)
{
    if (text.contains(u"read-only file system") && text.contains(u"homebrew-dmg"))
        return Kind::dmgReadOnly;
    // Has to come before the general test below, which this text satisfies as well and which would
    // report a failed mount.
    if (text.contains(u"hdiutil: attach canceled"))
        return Kind::dmgMountCancelled;
    if (text.contains(u"hdiutil") && text.contains(u"attach")) {
        // The second wording is the German form of the same system message.
        if (text.contains(u"resource busy") || text.contains(u"ressource ist belegt"))
            return Kind::dmgMountBusy;
        return Kind::dmgMountFailed;
    }
    return std::nullopt;
}

std::optional<Kind> runtimeRule(const QString& text)
{
    if (text.contains(u"cask_loader.rb") && text.contains(u"undefined method"))
        return Kind::homebrewRuntimeIncompatible;
    // An invalid definition alone is not enough: one of these details has to show that brew and
    // the cask definition do not understand each other.
    if (text.contains(u"definition is invalid")
        && (text.contains(u"undefined method") || text.contains(u"command_wrapper")
            || text.contains(u"postflight_steps") || text.contains(u"unknown key:")))
        return Kind::homebrewRuntimeIncompatible;
    return std::nullopt;
}

std::optional<Kind> conflictRule(const QString& text, const QString& output, const QStringList& arguments)
{
    // Checked before the --adopt rule and the table, both of which would take "already an app at"
    // for themselves without regard to the Caskroom.
    if (output.contains(u"already an App at", Qt::CaseInsensitive) && output.contains(u"Caskroom", Qt::CaseInsensitive))
        return Kind::strandedCaskroomApp;
    if (text.contains(u"different from the one being installed"))
        return Kind::adoptVersionMismatch;
    // With --adopt an app already in place is expected, so the message means that it could not be
    // adopted; without the option the same text becomes appConflict.
    if (arguments.contains(QStringLiteral("--adopt")) && text.contains(u"already an app at"))
        return Kind::adoptVersionMismatch;
    return firstMatch(text, conflictTable);
}

std::optional<Kind> networkRule(const QString& text)
{
    // Today's curl reports an HTTP error status under code 56 as well: the
    // host answered, so the download itself is broken, not the network.
    if (text.contains(u"the requested url returned error:"))
        return std::nullopt;
    // The closing parenthesis belongs to the search text, so code 5 does not match "curl: (56)".
    for (int code : {5, 6, 7, 18, 28, 35, 56, 92})
        if (text.contains(QStringLiteral("curl: (%1)").arg(code)))
            return Kind::networkFailure;
    if (text.contains(u"nameresolutionerror") || text.contains(u"could not resolve host")
        || text.contains(u"failed to resolve"))
        return Kind::networkFailure;
    return std::nullopt;
}

Kind classifyText(const QStringList& arguments, qint32 exitCode, const QString& output, std::optional<bool> isArm64)
{
    const QString text = output.toLower();
    // Goes first because environmentTable claims the same "depends on hardware architecture" text
    // for platformUnsupported.
    if (auto kind = architectureRule(text, isArm64))
        return *kind;
    if (auto kind = appManagementRule(output))
        return *kind;
    if (auto kind = firstMatch(text, sudoTable))
        return *kind;
    if (auto kind = killedAndProcessorRule(text, output, exitCode))
        return *kind;
    if (auto kind = firstMatch(text, packageTable))
        return *kind;
    if (auto kind = diskImageRule(text))
        return *kind;
    if (auto kind = runtimeRule(text))
        return *kind;
    if (auto kind = firstMatch(text, checksumTable))
        return *kind;
    if (auto kind = conflictRule(text, output, arguments))
        return *kind;
    if (auto kind = firstMatch(text, environmentTable))
        return *kind;
    // Stands before downloadTable, so that "download failed on cask" together with "curl: (6)" is
    // reported as the network failure behind it. An HTTP error passes through here and becomes
    // downloadBroken there.
    if (auto kind = networkRule(text))
        return *kind;
    if (auto kind = firstMatch(text, downloadTable))
        return *kind;
    return output.trimmed().isEmpty() ? Kind::noDiagnosticOutput : Kind::unknown;
}

} // namespace

HomebrewCommandFailure HomebrewCommandFailure::classify(const QStringList& arguments, qint32 exitCode,
                                                        const QString& output, std::optional<bool> isArm64,
                                                        std::optional<bool> askpassPromptCancelled)
{
    Kind kind = classifyText(arguments, exitCode, output, isArm64);
    // A cancelled prompt explains a run that failed silently, without a known reason or for want
    // of a password, but a definite finding such as checksumMismatch stands. If the prompt was not
    // cancelled and sudo still got no password, the prompt itself did not work, hence
    // askpassUnavailable.
    if (askpassPromptCancelled) {
        const bool silentOrSudo =
            kind == Kind::noDiagnosticOutput || kind == Kind::sudoDeclined || kind == Kind::unknown;
        if (*askpassPromptCancelled && silentOrSudo)
            kind = Kind::sudoDeclined;
        else if (!*askpassPromptCancelled && kind == Kind::sudoDeclined)
            kind = Kind::askpassUnavailable;
    }
    return {arguments, exitCode, output, kind};
}

const HomebrewCommandFailure* LocalHomebrewError::commandFailure() const
{
    // The pointer leads into this error's own value, so it must not be used after the error is
    // gone. It is null for the other cases.
    const auto* failed = std::get_if<BrewCommandFailed>(&value_);
    return failed ? &failed->failure : nullptr;
}

HomebrewFailureKind LocalHomebrewError::failureKind() const
{
    return std::visit(
        [](const auto& value) -> Kind {
            using T = std::decay_t<decltype(value)>;
            // Two cases carry a kind of their own and the rest have a fixed one. The last branch
            // takes whatever is left, so a case added to the variant needs a branch above it.
            if constexpr (std::is_same_v<T, AskpassUnavailable>)
                return value.failureKind;
            else if constexpr (std::is_same_v<T, AppBundleNotFound>)
                return Kind::appBundleNotFound;
            else if constexpr (std::is_same_v<T, BrewCommandFailed>)
                return value.failure.kind;
            else if constexpr (std::is_same_v<T, BrewBinaryNotFound>)
                return Kind::brewBinaryNotFound;
            else
                return Kind::incompatibleBrewPath;
        },
        value_);
}

} // namespace tarnova
