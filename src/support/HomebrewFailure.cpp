#include "HomebrewFailure.h"

#include "Localizable.h"
#include "NewlineCharacters.h"
#include "Platform.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <array>

namespace tarnova {
namespace {

using Kind = HomebrewFailureKind;

// One row of a match table: every fragment (lower case) must occur; unused
// fragment slots stay null.
struct Match {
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

template <std::size_t N>
std::optional<Kind> firstMatch(const QString& text, const Match (&table)[N])
{
    for (const Match& row : table)
        if (matches(text, row))
            return row.kind;
    return std::nullopt;
}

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

std::optional<Kind> architectureRule(const QString& text, std::optional<bool> isArm64)
{
    if (!isArm64 || !text.contains(u"depends on hardware architecture"))
        return std::nullopt;
    const QStringView running = *isArm64 ? u"but you are running {type: :intel" : u"but you are running {type: :arm";
    if (text.contains(running))
        return Kind::brewArchitectureMismatch;
    return std::nullopt;
}

std::optional<Kind> appManagementRule(const QString& output)
{
    if (output.contains(u"does not have App Management permissions", Qt::CaseInsensitive))
        return Kind::permissionDenied;
    qsizetype start = 0;
    const qsizetype length = output.size();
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
    if ((exitCode == 9 || exitCode == 15 || exitCode == 130) && output.trimmed().isEmpty())
        return Kind::processKilled;
    if (text.contains(u"bad cpu type in executable")
        && (text.contains(u"portable-ruby") || text.contains(u"homebrew/brew.sh")))
        return Kind::brewArchitectureMismatch;
    return firstMatch(text, rubyTable);
}

std::optional<Kind> diskImageRule(const QString& text)
{
    if (text.contains(u"read-only file system") && text.contains(u"homebrew-dmg"))
        return Kind::dmgReadOnly;
    if (text.contains(u"hdiutil: attach canceled"))
        return Kind::dmgMountCancelled;
    if (text.contains(u"hdiutil") && text.contains(u"attach")) {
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
    if (text.contains(u"definition is invalid")
        && (text.contains(u"undefined method") || text.contains(u"command_wrapper")
            || text.contains(u"postflight_steps") || text.contains(u"unknown key:")))
        return Kind::homebrewRuntimeIncompatible;
    return std::nullopt;
}

std::optional<Kind> conflictRule(const QString& text, const QString& output, const QStringList& arguments)
{
    if (output.contains(u"already an App at", Qt::CaseInsensitive) && output.contains(u"Caskroom", Qt::CaseInsensitive))
        return Kind::strandedCaskroomApp;
    if (text.contains(u"different from the one being installed"))
        return Kind::adoptVersionMismatch;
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
    if (auto kind = networkRule(text))
        return *kind;
    if (auto kind = firstMatch(text, downloadTable))
        return *kind;
    return output.trimmed().isEmpty() ? Kind::noDiagnosticOutput : Kind::unknown;
}

std::optional<QString> elementAfterCask(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--cask"));
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

// A text shown through the table under its English wording, with arguments;
// the English text itself shows when the table has no usable entry.
QString lookedUp(const QString& formatKey, const QList<LocalizedArgument>& arguments)
{
    const QString english = formatLocalized(formatKey, arguments).value_or(formatKey);
    return LocalizedStringResource{formatKey, english, arguments}.toString();
}

QString storageFullMessage()
{
    return localized(QStringLiteral(
        "There is not enough free storage to complete this operation. Free some space, then try again."));
}

QString askpassMessage()
{
    return localized(
        QStringLiteral("Tarnova couldn't prepare the administrator password prompt. Restart Tarnova and try again."));
}

QString genericMessage(const QString& command, qint32 exitCode, const QString& diagnostic)
{
    if (diagnostic.isEmpty())
        return lookedUp(LOCALIZABLE_TEXT("`%@` failed (exit %d)."), {command, qint64(exitCode)});
    return lookedUp(LOCALIZABLE_TEXT("`%@` failed (exit %d): %@"), {command, qint64(exitCode), diagnostic});
}

QString caskConflictFailureMessage(const QStringList& arguments, const QString& diagnostic)
{
    static const QRegularExpression pattern(QStringLiteral("conflicts with '[A-Za-z0-9@._+/-]+'"));
    const std::optional<QString> token = elementAfterCask(arguments);
    const QRegularExpressionMatch match = pattern.match(diagnostic);
    if (!token || !match.hasMatch())
        return localized(QStringLiteral("error.caskConflictUnknown"));
    const QString conflicting = match.captured(0).mid(16).chopped(1);
    return LocalHomebrewError::caskConflictMessage(*token, conflicting);
}

QString caskDependencyMessage(const QString& diagnostic)
{
    static const QRegularExpression pattern(QStringLiteral("required by ([A-Za-z0-9@._+-]+)"));
    const QRegularExpressionMatch match = pattern.match(diagnostic);
    if (!match.hasMatch())
        return QStringLiteral("This can't be uninstalled because another installed app needs it. Uninstall that app "
                              "first, then try again.");
    const QString quoted = u'\u201C' + match.captured(1) + u'\u201D';
    return QStringLiteral("This can't be uninstalled because ") + quoted + QStringLiteral(" needs it. Uninstall ")
        + quoted + QStringLiteral(" first, then try again.");
}

QString commandFailedMessage(const HomebrewCommandFailure& failure)
{
    const QString command = (QStringList{QStringLiteral("brew")} + failure.arguments).join(u' ');
    const QString diagnostic = failure.diagnostic.trimmed();
    switch (failure.kind) {
    case Kind::adoptVersionMismatch:
        return localized(QStringLiteral("error.adoptVersionMismatch"));
    case Kind::appConflict:
        return QStringLiteral("This app is already on your Mac, but Homebrew doesn't manage it yet. Adopt keeps your "
                              "current copy and hands management to Homebrew; Replace installs Homebrew's copy fresh. "
                              "Settings and data are kept either way.");
    case Kind::artifactConflict:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew found an existing item at the destination. Remove or move that item "
                                       "manually, then try again.\n\n%@"),
                        {diagnostic});
    case Kind::askpassUnavailable:
        return askpassMessage();
    case Kind::binaryConflict:
        return QStringLiteral("A leftover command-line tool from a previous installation is in the way. Replacing with "
                              "Homebrew's version overwrites it — your settings and data are kept.");
    case Kind::brewAPIUnavailable:
        return QStringLiteral("Homebrew could not obtain a valid package from its API. Wait a few minutes and try "
                              "again; if it persists, update Homebrew.");
    case Kind::brewArchitectureMismatch:
        return localized(QStringLiteral("Homebrew tried to run code for the wrong processor architecture. Select the "
                                        "compatible Homebrew path in Settings, then try again."));
    case Kind::brewBusy:
        return QStringLiteral("Another Homebrew process is using the same download or installation files. Wait for it "
                              "to finish, then try again.");
    case Kind::brewLockCleanupRace:
    case Kind::downloadCacheRace:
        return localized(QStringLiteral(
            "Homebrew's temporary download state changed while the operation was finishing. Try again."));
    case Kind::caskConflict:
        return caskConflictFailureMessage(failure.arguments, diagnostic);
    case Kind::caskDependency:
        return caskDependencyMessage(diagnostic);
    case Kind::checksumMismatch:
        return localized(QStringLiteral("error.checksumMismatch"));
    case Kind::dmgMountBusy:
        return localized(
            QStringLiteral("The disk image is already in use. Eject any mounted copy of it, then try again."));
    case Kind::dmgMountCancelled:
        return localized(QStringLiteral("macOS canceled opening the disk image. Try again and approve the disk image "
                                        "if macOS asks for confirmation."));
    case Kind::dmgReadOnly:
        return localized(QStringLiteral("Homebrew could not extract this disk image because its layout is read-only. "
                                        "Try again once; if it repeats, the cask needs to be corrected upstream."));
    case Kind::filesystemPermissionDenied:
        return localized(QStringLiteral("Homebrew could not write to one of its temporary or installation folders. "
                                        "Run `brew doctor`, correct the permissions it reports, then try again."));
    case Kind::homebrewNotWritable:
        return QStringLiteral("Homebrew cannot write to one or more directories in its prefix. Run `brew doctor`, "
                              "repair the ownership it reports, then try again.");
    case Kind::homebrewRuntimeIncompatible:
        return localized(QStringLiteral("This Homebrew installation cannot read the current cask definition. Update "
                                        "Homebrew, then try again. If it still fails, run `brew doctor` in Terminal."));
    case Kind::missingUninstallScript:
        if (!failure.arguments.isEmpty() && failure.arguments.first() == QLatin1String("upgrade"))
            return QStringLiteral("The app's uninstall helper is missing, which blocks the update. Repair & Reinstall "
                                  "clears it and installs the new version fresh — your settings and data are kept.");
        return QStringLiteral("The app's uninstall helper is missing, so Homebrew can't run its normal cleanup. Force "
                              "Uninstall removes the app anyway.");
    case Kind::networkFailure:
        return localized(QStringLiteral("Homebrew could not reach a required download host. Check your network, VPN, "
                                        "proxy, and DNS settings, then try again."));
    case Kind::packageAlreadyInstalled:
        return QStringLiteral("The vendor installer refused to reinstall the version already on this Mac. Replace "
                              "with Homebrew Version can download it first, remove the current package with the "
                              "cask's uninstall steps, and install it fresh.");
    case Kind::packageNewerInstalled:
        return QStringLiteral("The vendor installer refused because a newer version is already installed. Downgrade "
                              "& Adopt can download Homebrew's version first, remove the current package with the "
                              "cask's uninstall steps, and then install the older version.");
    case Kind::packageUpgradeFailed:
        return QStringLiteral("The vendor package installer could not upgrade the existing app in place. Replace with "
                              "Homebrew Version can stage the download, remove the current package with the cask's "
                              "uninstall steps, and install it fresh.");
    case Kind::permissionDenied:
        return localized(QStringLiteral("error.appManagementDenied"));
    case Kind::platformUnsupported:
#if defined(Q_OS_MACOS)
        return localized(
            QStringLiteral("This app is not available for this Mac's processor architecture or macOS version."));
#else
        // brew refuses casks that need macOS here; there is no Mac to speak of.
        return localized(QStringLiteral(
            "This app is not available for this computer's processor architecture or operating system."));
#endif
    case Kind::portableRubyUnavailable:
        return localized(QStringLiteral("Homebrew could not prepare its Portable Ruby runtime. Check access to GitHub "
                                        "and GHCR, then update Homebrew and try again."));
    case Kind::processKilled:
        return QStringLiteral("The operation was interrupted before it finished. Try again.");
    case Kind::quarantineInvalid:
        return localized(QStringLiteral("The download is missing valid macOS quarantine metadata. Remove the cached "
                                        "download and let Homebrew download it again; do not bypass the security "
                                        "check."));
    case Kind::requireSHAPolicy:
        return localized(QStringLiteral("Your Homebrew settings require a checksum, but this cask uses an unversioned "
                                        "download without one. Remove `--require-sha` from `HOMEBREW_CASK_OPTS` to "
                                        "install it."));
    case Kind::strandedCaskroomApp:
        return localized(QStringLiteral("error.staleUpgradeRecord"));
    case Kind::storageFull:
        return storageFullMessage();
    case Kind::sudoDeclined:
        return QStringLiteral("This step needs your administrator password. Try again and enter your password when "
                              "Tarnova asks for it.");
    case Kind::sudoNotAdmin:
        return QStringLiteral("This step needs an administrator account. Your macOS user doesn't have administrator "
                              "rights, so Homebrew can't complete it.");
    case Kind::sudoPolicyDenied:
        return localized(QStringLiteral("Your administrator has restricted the command Homebrew needs to run. Contact "
                                        "your administrator or install this app using your organization's approved "
                                        "method."));
    case Kind::sudoWrongPassword:
        return QStringLiteral("The password wasn't accepted. Try again and re-enter your administrator password.");
    case Kind::appBundleNotFound:
    case Kind::brewBinaryNotFound:
    case Kind::dmgMountFailed:
    case Kind::downloadBroken:
    case Kind::downloadFailed:
    case Kind::exitNonzeroAfterSuccess:
    case Kind::incompatibleBrewPath:
    case Kind::missingArtifactSource:
    case Kind::noDiagnosticOutput:
    case Kind::notInstalled:
    case Kind::packageInstallerFailed:
    case Kind::unknown:
    case Kind::unknownCask:
    case Kind::upgradeRefused:
        break;
    }
    return genericMessage(command, failure.exitCode, diagnostic);
}

} // namespace

HomebrewCommandFailure HomebrewCommandFailure::classify(const QStringList& arguments, qint32 exitCode,
                                                        const QString& output, std::optional<bool> isArm64,
                                                        std::optional<bool> askpassPromptCancelled)
{
    Kind kind = classifyText(arguments, exitCode, output, isArm64);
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

std::optional<QStringList> HomebrewCommandFailure::fingerprintPrefix() const
{
    if (arguments.isEmpty())
        return std::nullopt;
    return QStringList{QStringLiteral("brewCommandFailed"), arguments.first(), rawValue(kind)};
}

std::optional<QString> HomebrewCommandFailure::caskToken() const
{
    return elementAfterCask(arguments);
}

QString HomebrewCommandFailure::fingerprint() const
{
    QStringList components{QStringLiteral("brewCommandFailed"),
                           arguments.isEmpty() ? QStringLiteral("missing-subcommand") : arguments.first(),
                           rawValue(kind)};
    if (kind == Kind::unknown)
        components.append(QStringLiteral("bucket-") + diagnosticBucket(diagnostic, caskToken()));
    return components.join(u':');
}

QString HomebrewCommandFailure::redactedDiagnostic(const QString& diagnostic, const std::optional<QString>& token)
{
    // Addresses go before paths (the path rule eats to the end of the line)
    // and numbers go last, once addresses, identifiers and hashes are gone.
    static const std::array<std::pair<QRegularExpression, QString>, 6> replacements{{
        {QRegularExpression(QStringLiteral("https?://[^\\s]+"), QRegularExpression::UseUnicodePropertiesOption),
         QStringLiteral("<url>")},
        {QRegularExpression(QStringLiteral("[a-z0-9._%+-]+@[a-z0-9.-]+\\.[a-z]{2,}")), QStringLiteral("<email>")},
        {QRegularExpression(QStringLiteral("[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}")), QStringLiteral("<uuid>")},
        {QRegularExpression(QStringLiteral("[0-9a-f]{16,}")), QStringLiteral("<hash>")},
        {QRegularExpression(QStringLiteral("/[^\\r\\n]*")), QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral("\\d+(?:\\.\\d+)*"), QRegularExpression::UseUnicodePropertiesOption),
         QStringLiteral("<number>")},
    }};
    QString text = diagnostic.toLower();
    // An empty token occurs nowhere; QString::replace would insert at every position.
    if (token && !token->isEmpty())
        text.replace(token->toLower(), QStringLiteral("<cask>"));
    for (const auto& [pattern, replacement] : replacements)
        text.replace(pattern, replacement);
    return text.simplified();
}

QString HomebrewCommandFailure::diagnosticBucket(const QString& diagnostic, const std::optional<QString>& token)
{
    const QByteArray digest =
        QCryptographicHash::hash(redactedDiagnostic(diagnostic, token).toUtf8(), QCryptographicHash::Sha256);
    return QString::number(static_cast<quint8>(digest.at(0)) & 0x1F);
}

const HomebrewCommandFailure* LocalHomebrewError::commandFailure() const
{
    const auto* failed = std::get_if<BrewCommandFailed>(&value_);
    return failed ? &failed->failure : nullptr;
}

HomebrewFailureKind LocalHomebrewError::failureKind() const
{
    return std::visit(
        [](const auto& value) -> Kind {
            using T = std::decay_t<decltype(value)>;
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

QString LocalHomebrewError::errorDescription() const
{
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, AskpassUnavailable>)
                return value.failureKind == Kind::storageFull ? storageFullMessage() : askpassMessage();
            else if constexpr (std::is_same_v<T, AppBundleNotFound>)
                return lookedUp(LOCALIZABLE_TEXT("Couldn't find an installed app for %@."), {value.token});
            else if constexpr (std::is_same_v<T, BrewCommandFailed>)
                return commandFailedMessage(value.failure);
            else if constexpr (std::is_same_v<T, BrewBinaryNotFound>)
                return localized(QStringLiteral("Couldn't locate the brew binary. Is Homebrew installed?"));
            else if (isArm64Machine())
                return localized(QStringLiteral(
                    "This Mac requires Apple Silicon Homebrew. Choose /opt/homebrew/bin/brew in Settings."));
            else
                return localized(
                    QStringLiteral("This Mac requires Intel Homebrew. Choose /usr/local/bin/brew in Settings."));
        },
        value_);
}

QString LocalHomebrewError::caskConflictMessage(const QString& token, const QString& conflictingCask)
{
    return LocalizedStringResource::withArguments(QStringLiteral("error.caskConflict"),
                                                  {token, conflictingCask, conflictingCask})
        .toString();
}

} // namespace tarnova
