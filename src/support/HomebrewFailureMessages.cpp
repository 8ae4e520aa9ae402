/*
 * Chooses the sentence shown for a failed Homebrew operation. errorDescription visits the
 * alternative held by a LocalHomebrewError; a failed brew command goes on to commandFailedMessage,
 * which picks wording by failure kind and ends in a generic line with the command, exit code and
 * diagnostic when the kind has none of its own. Two kinds go through helpers that first look for a
 * cask name in the diagnostic. In lookedUp an English sentence doubles as the table key, so
 * rewording a sentence here also changes the key that translations must carry.
 */
#include "HomebrewFailure.h"

#include "Localizable.h"
#include "Platform.h"
#include "SystemWording.h"

#include <QRegularExpression>

namespace tarnova {
namespace {

using Kind = HomebrewFailureKind;

// Every message is a key of the table: its English wording, with "%@" or
// "%d" for each argument, or a dotted key whose wording lives only in the
// table. Without a usable entry the key itself shows, filled in, so a missing
// or faulty translation falls back to the English sentence.
QString lookedUp(const QString& key, const QList<LocalizedArgument>& arguments = {})
{
    // The English text is formatted before the table is consulted, because toString hands it back
    // whenever the entry is absent or does not fit the arguments. If the key itself cannot be
    // formatted, say because it asks for an integer and gets text, the key is used with its
    // placeholders showing.
    const QString english = formatLocalized(key, arguments).value_or(key);
    return LocalizedStringResource{key, english, arguments}.toString();
}

QString storageFullMessage()
{
    return lookedUp(LOCALIZABLE_TEXT(
        "There is not enough free storage to complete this operation. Free some space, then try again."));
}

QString askpassMessage()
{
    return lookedUp(
        LOCALIZABLE_TEXT("Tarnova couldn't prepare the administrator password prompt. Restart Tarnova and try again."));
}

// The exit code is widened to qint64 because an argument holds either a QString or a qint64, and
// %d accepts just the integer one. With the command brew install foo, exit code 1 and the
// diagnostic No space, the result is `brew install foo` failed (exit 1): No space.
QString genericMessage(const QString& command, qint32 exitCode, const QString& diagnostic)
{
    if (diagnostic.isEmpty())
        return lookedUp(LOCALIZABLE_TEXT("`%@` failed (exit %d)."), {command, qint64(exitCode)});
    return lookedUp(LOCALIZABLE_TEXT("`%@` failed (exit %d): %@"), {command, qint64(exitCode), diagnostic});
}

// Names both casks when they can be found: one comes from the command's own arguments, the other
// from the diagnostic. The wording needs the pair, so missing either one gives the message that
// names neither.
QString caskConflictFailureMessage(const HomebrewCommandFailure& failure, const QString& diagnostic)
{
    static const QRegularExpression pattern(QStringLiteral("conflicts with '[A-Za-z0-9@._+/-]+'"));
    const std::optional<QString> token = failure.caskToken();
    const QRegularExpressionMatch match = pattern.match(diagnostic);
    if (!token || !match.hasMatch())
        return lookedUp(LOCALIZABLE_TEXT("error.caskConflictUnknown"));
    // The pattern has no capture group, so the name is cut out by length: mid(16) drops the words
    // before the name together with the opening quote, and chopped(1) drops the closing quote. For
    // conflicts with 'foo@beta' that leaves foo@beta. Changing the words in the pattern means
    // changing the 16.
    const QString conflicting = match.captured(0).mid(16).chopped(1);
    return LocalHomebrewError::caskConflictMessage(*token, conflicting);
}

// Looks for a name after the words required by. If the diagnostic has no such phrase, the advice
// is the same but names no app.
QString caskDependencyMessage(const QString& diagnostic)
{
    static const QRegularExpression pattern(QStringLiteral("required by ([A-Za-z0-9@._+-]+)"));
    const QRegularExpressionMatch match = pattern.match(diagnostic);
    if (!match.hasMatch())
        return lookedUp(LOCALIZABLE_TEXT("This can't be uninstalled because another installed app needs it. Uninstall "
                                         "that app first, then try again."));
    const QString dependent = match.captured(1);
    // The name is passed twice because each unnumbered %@ takes the next argument; with a single
    // entry the second placeholder would have nothing to fill it and formatting would fail.
    return lookedUp(
        LOCALIZABLE_TEXT("This can't be uninstalled because “%@” needs it. Uninstall “%@” first, then try again."),
        {dependent, dependent});
}

// Relies on failure.arguments leaving out the program name, since brew is put in front here and
// the first argument is compared with a subcommand further down. The arguments install, --cask and
// foo give brew install --cask foo. They are joined by plain spaces without quoting, so the text
// is for display and not for a shell.
QString commandFailedMessage(const HomebrewCommandFailure& failure)
{
    const QString command = (QStringList{QStringLiteral("brew")} + failure.arguments).join(u' ');
    // Trimming matters beyond looks: a diagnostic of nothing but whitespace becomes empty, and
    // genericMessage then leaves out the part after the colon.
    const QString diagnostic = failure.diagnostic.trimmed();
    // The cases name each kind and there is no default, so a compiler with switch warnings flags a
    // new kind. Cases with their own wording return at once; leaving the switch means the generic
    // line.
    switch (failure.kind) {
    case Kind::adoptVersionMismatch:
        // Both wordings are marked here, and lookedUp then receives the one that forThisSystem
        // returns. A dotted key carries no English, so if its entry were absent the key itself
        // would be shown.
        return lookedUp(forThisSystem(MACOS_TEXT("error.adoptVersionMismatch"),
                                      LOCALIZABLE_TEXT("error.adoptVersionMismatch.linux")));
    case Kind::appConflict:
        return lookedUp(forThisSystem(
            MACOS_TEXT("This app is already on your Mac, but Homebrew doesn't manage it yet. Adopt keeps your current "
                       "copy and hands management to Homebrew; Replace installs Homebrew's copy fresh. Settings and "
                       "data are kept either way."),
            LOCALIZABLE_TEXT("This app is already on this computer, but Homebrew doesn't manage it yet. Adopt keeps "
                             "your current copy and hands management to Homebrew; Replace installs Homebrew's copy "
                             "fresh. Settings and data are kept either way.")));
    case Kind::artifactConflict:
        // The diagnostic is an argument rather than part of the key, so it appears untranslated
        // after a blank line and the key stays the same whatever brew printed.
        return lookedUp(LOCALIZABLE_TEXT("Homebrew found an existing item at the destination. Remove or move that item "
                                         "manually, then try again.\n\n%@"),
                        {diagnostic});
    case Kind::askpassUnavailable:
        return askpassMessage();
    case Kind::binaryConflict:
        return lookedUp(LOCALIZABLE_TEXT("A leftover command-line tool from a previous installation is in the way. "
                                         "Replacing with Homebrew's version overwrites it — your settings and data are "
                                         "kept."));
    case Kind::brewAPIUnavailable:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew could not obtain a valid package from its API. Wait a few minutes "
                                         "and try again; if it persists, update Homebrew."));
    case Kind::brewArchitectureMismatch:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew tried to run code for the wrong processor architecture. Select the "
                                         "compatible Homebrew path in Settings, then try again."));
    case Kind::brewBusy:
        return lookedUp(LOCALIZABLE_TEXT("Another Homebrew process is using the same download or installation files. "
                                         "Wait for it to finish, then try again."));
    case Kind::brewLockCleanupRace:
    case Kind::downloadCacheRace:
        return lookedUp(LOCALIZABLE_TEXT(
            "Homebrew's temporary download state changed while the operation was finishing. Try again."));
    case Kind::caskConflict:
        return caskConflictFailureMessage(failure, diagnostic);
    case Kind::caskDependency:
        return caskDependencyMessage(diagnostic);
    case Kind::checksumMismatch:
        return lookedUp(LOCALIZABLE_TEXT("error.checksumMismatch"));
    case Kind::dmgMountBusy:
        return lookedUp(
            LOCALIZABLE_TEXT("The disk image is already in use. Eject any mounted copy of it, then try again."));
    case Kind::dmgMountCancelled:
        return lookedUp(forThisSystem(MACOS_TEXT("macOS canceled opening the disk image. Try again and approve the "
                                                 "disk image if macOS asks for confirmation."),
                                      LOCALIZABLE_TEXT("The system canceled opening the disk image. Try again, and "
                                                       "approve the disk image if you are asked to.")));
    case Kind::dmgReadOnly:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew could not extract this disk image because its layout is read-only. "
                                         "Try again once; if it repeats, the cask needs to be corrected upstream."));
    case Kind::filesystemPermissionDenied:
        // Distinct from permissionDenied, further down, which speaks through the
        // error.appManagementDenied keys; this one is about folders Homebrew writes to.
        return lookedUp(LOCALIZABLE_TEXT("Homebrew could not write to one of its temporary or installation folders. "
                                         "Run `brew doctor`, correct the permissions it reports, then try again."));
    case Kind::homebrewNotWritable:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew cannot write to one or more directories in its prefix. Run `brew "
                                         "doctor`, repair the ownership it reports, then try again."));
    case Kind::homebrewRuntimeIncompatible:
        return lookedUp(LOCALIZABLE_TEXT("This Homebrew installation cannot read the current cask definition. "
                                         "Update Homebrew, then try again. If it still fails, run `brew doctor` in "
                                         "Terminal."));
    case Kind::missingUninstallScript:
        // The subcommand decides which remedy is offered: arguments beginning with upgrade get
        // Repair & Reinstall, while uninstall or an empty list gets Force Uninstall. The empty
        // test comes first because first() must not be called on an empty list.
        if (!failure.arguments.isEmpty() && failure.arguments.first() == QLatin1String("upgrade"))
            return lookedUp(LOCALIZABLE_TEXT("The app's uninstall helper is missing, which blocks the update. Repair & "
                                             "Reinstall clears it and installs the new version fresh — your settings "
                                             "and data are kept."));
        return lookedUp(LOCALIZABLE_TEXT("The app's uninstall helper is missing, so Homebrew can't run its normal "
                                         "cleanup. Force Uninstall removes the app anyway."));
    case Kind::networkFailure:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew could not reach a required download host. Check your network, VPN, "
                                         "proxy, and DNS settings, then try again."));
    case Kind::packageAlreadyInstalled:
        return lookedUp(forThisSystem(
            MACOS_TEXT("The vendor installer refused to reinstall the version already on this Mac. Replace with "
                       "Homebrew Version can download it first, remove the current package with the cask's uninstall "
                       "steps, and install it fresh."),
            LOCALIZABLE_TEXT("The vendor installer refused to reinstall the version already on this computer. Replace "
                             "with Homebrew Version can download it first, remove the current package with the cask's "
                             "uninstall steps, and install it fresh.")));
    case Kind::packageNewerInstalled:
        return lookedUp(LOCALIZABLE_TEXT("The vendor installer refused because a newer version is already installed. "
                                         "Downgrade & Adopt can download Homebrew's version first, remove the current "
                                         "package with the cask's uninstall steps, and then install the older "
                                         "version."));
    case Kind::packageUpgradeFailed:
        return lookedUp(LOCALIZABLE_TEXT("The vendor package installer could not upgrade the existing app in place. "
                                         "Replace with Homebrew Version can stage the download, remove the current "
                                         "package with the cask's uninstall steps, and install it fresh."));
    case Kind::permissionDenied:
        return lookedUp(forThisSystem(MACOS_TEXT("error.appManagementDenied"),
                                      LOCALIZABLE_TEXT("error.appManagementDenied.linux")));
    case Kind::platformUnsupported:
#if defined(Q_OS_MACOS)
        return lookedUp(
            MACOS_TEXT("This app is not available for this Mac's processor architecture or macOS version."));
#else
        // brew refuses casks that need macOS here; there is no Mac to speak of.
        return lookedUp(LOCALIZABLE_TEXT(
            "This app is not available for this computer's processor architecture or operating system."));
#endif
    case Kind::portableRubyUnavailable:
        return lookedUp(LOCALIZABLE_TEXT("Homebrew could not prepare its Portable Ruby runtime. Check access to GitHub "
                                         "and GHCR, then update Homebrew and try again."));
    case Kind::processKilled:
        return lookedUp(LOCALIZABLE_TEXT("The operation was interrupted before it finished. Try again."));
    case Kind::quarantineInvalid:
        return lookedUp(forThisSystem(
            MACOS_TEXT("The download is missing valid macOS quarantine metadata. Remove the cached download and let "
                       "Homebrew download it again; do not bypass the security check."),
            LOCALIZABLE_TEXT("The download is missing valid quarantine metadata. Remove the cached download and let "
                             "Homebrew download it again; do not bypass the security check.")));
    case Kind::requireSHAPolicy:
        return lookedUp(LOCALIZABLE_TEXT("Your Homebrew settings require a checksum, but this cask uses an unversioned "
                                         "download without one. Remove `--require-sha` from `HOMEBREW_CASK_OPTS` to "
                                         "install it."));
    case Kind::strandedCaskroomApp:
        return lookedUp(LOCALIZABLE_TEXT("error.staleUpgradeRecord"));
    case Kind::storageFull:
        return storageFullMessage();
    case Kind::sudoDeclined:
        return lookedUp(LOCALIZABLE_TEXT("This step needs your administrator password. Try again and enter your "
                                         "password when Tarnova asks for it."));
    case Kind::sudoNotAdmin:
        return lookedUp(forThisSystem(
            MACOS_TEXT("This step needs an administrator account. Your macOS user doesn't have administrator rights, "
                       "so Homebrew can't complete it."),
            LOCALIZABLE_TEXT("This step needs an administrator account. Your user account doesn't have administrator "
                             "rights, so Homebrew can't complete it.")));
    case Kind::sudoPolicyDenied:
        return lookedUp(LOCALIZABLE_TEXT("Your administrator has restricted the command Homebrew needs to run. Contact "
                                         "your administrator or install this app using your organization's approved "
                                         "method."));
    case Kind::sudoWrongPassword:
        return lookedUp(
            LOCALIZABLE_TEXT("The password wasn't accepted. Try again and re-enter your administrator password."));
    // These kinds have no wording of their own and share the generic line, which shows the
    // diagnostic if there is one. Listing them keeps the switch exhaustive; to give one its own
    // text, move it out of this group.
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

// The alternatives of the variant are told apart by type at compile time. The last branch names no
// type: it takes whatever alternative is left and talks about a brew built for another processor,
// so a new alternative needs its own branch above it or it would get that text.
QString LocalHomebrewError::errorDescription() const
{
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            // When the prompt could not be prepared for want of disk space, advice to restart
            // would not help, so storageFull gets the storage message. Any other failureKind gets
            // the prompt message.
            if constexpr (std::is_same_v<T, AskpassUnavailable>)
                return value.failureKind == Kind::storageFull ? storageFullMessage() : askpassMessage();
            else if constexpr (std::is_same_v<T, AppBundleNotFound>)
                return lookedUp(LOCALIZABLE_TEXT("Couldn't find an installed app for %@."), {value.token});
            else if constexpr (std::is_same_v<T, BrewCommandFailed>)
                return commandFailedMessage(value.failure);
            else if constexpr (std::is_same_v<T, BrewBinaryNotFound>)
                return lookedUp(LOCALIZABLE_TEXT("Couldn't locate the brew binary. Is Homebrew installed?"));
#if !defined(Q_OS_MACOS)
            else
                return lookedUp(LOCALIZABLE_TEXT("The brew chosen in Settings is built for another processor than "
                                                 "this computer's. Choose the brew that suits this computer in "
                                                 "Settings › Homebrew."));
#else
            else if (isArm64Machine())
                return lookedUp(
                    MACOS_TEXT("This Mac requires Apple Silicon Homebrew. Choose /opt/homebrew/bin/brew in Settings."));
            else
                return lookedUp(MACOS_TEXT("This Mac requires Intel Homebrew. Choose /usr/local/bin/brew in Settings."));
#endif
        },
        value_);
}

// The conflicting cask goes in twice so that a wording with plain %@ placeholders can name it in
// two places. Translations depend on this order: argument 1 is the cask asked for, 2 and 3 are the
// one in its way.
QString LocalHomebrewError::caskConflictMessage(const QString& token, const QString& conflictingCask)
{
    return LocalizedStringResource::withArguments(QStringLiteral("error.caskConflict"),
                                                  {token, conflictingCask, conflictingCask})
        .toString();
}

} // namespace tarnova
