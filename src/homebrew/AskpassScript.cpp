#include "AskpassScript.h"

#include "support/FileDescriptorWriting.h"
#include "support/UniqueFileDescriptor.h"

#include <QCoroFuture>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnova {

namespace {

const QString scriptFolderName = QStringLiteral("Tarnova");

QString shellQuoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("'\"'\"'"));
    return u'\'' + escaped + u'\'';
}

// mkdir -p for the folders above the script folder. What is created here is
// the user's alone, whatever the umask: a folder others may write to would
// let them swap the script folder after it was checked.
int makeParents(const QByteArray& path)
{
    if (path.isEmpty() || path == "/")
        return 0;
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return ENOENT;
    if (const int error = makeParents(path.left(slash)))
        return error;
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Runs a reentrant user-database lookup (getpwuid_r, getgrgid_r) with a
// buffer that grows until the entry fits; nothing when there is no entry.
template <typename Entry, typename Lookup>
std::optional<Entry> lookUpEntry(Lookup lookup, std::vector<char>& buffer)
{
    buffer.resize(1024);
    for (;;) {
        Entry entry {};
        Entry* found = nullptr;
        const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1U << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found)
            return std::nullopt;
        return entry;
    }
}

// Whether the group is this user's alone: the user's primary group, named
// like the user (a private group), with nobody else listed in it. A shared
// group such as "staff" is not, even when it is the primary one.
bool isPrivateGroup(gid_t group)
{
    if (group != ::getegid())
        return false;
    std::vector<char> userBuffer;
    std::vector<char> groupBuffer;
    const std::optional<struct passwd> user = lookUpEntry<struct passwd>(
        [](struct passwd* entry, char* buffer, size_t size, struct passwd** found) {
            return ::getpwuid_r(::geteuid(), entry, buffer, size, found);
        },
        userBuffer);
    const std::optional<struct group> entry = lookUpEntry<struct group>(
        [group](struct group* entry, char* buffer, size_t size, struct group** found) {
            return ::getgrgid_r(group, entry, buffer, size, found);
        },
        groupBuffer);
    if (!user || !entry || std::strcmp(user->pw_name, entry->gr_name) != 0)
        return false;
    for (char* const* member = entry->gr_mem; member && *member; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    }
    return true;
}

// Whether somebody else could rename or replace what the folder holds.
bool othersCanReplaceEntries(const struct stat& info)
{
    if (!S_ISDIR(info.st_mode) || (info.st_mode & S_ISVTX) != 0)
        return false;
    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && !isPrivateGroup(info.st_gid));
}

// Every folder above `path`, up to the root, as written and as resolved.
// A folder that others may write to (and that has no sticky bit) anywhere
// up there lets them move the script folder away after it was checked and
// put their own in its place; `sudo` would then run their script with the
// administrator password. That holds for a folder owned by root as well.
bool ancestorsAreSafe(const QByteArray& path)
{
    QList<QByteArray> ancestors;
    const auto addAncestors = [&ancestors](QByteArray folder) {
        while (!folder.isEmpty()) {
            const qsizetype slash = folder.lastIndexOf('/');
            folder = slash <= 0 ? (folder == "/" ? QByteArray() : QByteArray("/")) : folder.left(slash);
            if (!folder.isEmpty())
                ancestors.append(folder);
        }
    };
    addAncestors(path);
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return false;
    addAncestors(QByteArray(resolved));
    for (const QByteArray& folder : std::as_const(ancestors)) {
        struct stat info {};
        if (::stat(folder.constData(), &info) != 0 || othersCanReplaceEntries(info))
            return false;
    }
    return true;
}

struct PrivateFolder {
    UniqueFileDescriptor descriptor;
    QString path;
    int error = 0;
};

// A folder is private when it is a real folder (not a link), owned by this
// user and closed to group and others.
bool isPrivate(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Opens the folder, creating it (mode 0700) and its parents when missing. A
// folder of ours that others may enter is closed; anything else is refused.
PrivateFolder openPrivateFolder(const QString& path)
{
    PrivateFolder folder;
    folder.path = path;
    const QByteArray name = QFile::encodeName(path);
    const qsizetype slash = name.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = makeParents(name.left(slash))) {
            folder.error = error;
            return folder;
        }
    }
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        folder.error = errno;
        return folder;
    }
    UniqueFileDescriptor descriptor(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!descriptor.isValid() || ::fstat(descriptor.get(), &info) != 0) {
        folder.error = errno == ELOOP ? EPERM : errno;
        return folder;
    }
    if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
        if (::fchmod(descriptor.get(), 0700) == 0)
            info.st_mode = (info.st_mode & ~07777) | 0700;
    }
    if (!isPrivate(info) || !ancestorsAreSafe(name)) {
        folder.error = EPERM;
        return folder;
    }
    folder.descriptor = std::move(descriptor);
    return folder;
}

// The runtime folder counts only when it is itself private to this user.
bool isPrivateRoot(const QString& path)
{
    UniqueFileDescriptor descriptor(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    return descriptor.isValid() && ::fstat(descriptor.get(), &info) == 0 && isPrivate(info);
}

PrivateFolder scriptFolder(const std::optional<QString>& directory, const AskpassScriptLocations& locations)
{
    if (directory)
        return openPrivateFolder(*directory);
    PrivateFolder first;
    first.error = ENOENT;
    bool tried = false;
    const auto attempt = [&](const QString& root) -> std::optional<PrivateFolder> {
        PrivateFolder folder = openPrivateFolder(root + u'/' + scriptFolderName);
        if (folder.descriptor.isValid())
            return folder;
        if (!tried)
            first = std::move(folder);
        tried = true;
        return std::nullopt;
    };
    if (!locations.applicationSupportFolder.isEmpty()) {
        if (std::optional<PrivateFolder> folder = attempt(locations.applicationSupportFolder))
            return std::move(*folder);
    }
    if (!locations.runtimeFolder.isEmpty() && isPrivateRoot(locations.runtimeFolder)) {
        if (std::optional<PrivateFolder> folder = attempt(locations.runtimeFolder))
            return std::move(*folder);
    }
    return first;
}

using WriteOutcome = std::variant<QString, AskpassScriptError>;

WriteOutcome writeScriptFile(const QString& token, const std::optional<QString>& directory,
                             const QString& executablePath, const AskpassScriptLocations& locations)
{
    const PrivateFolder folder = scriptFolder(directory, locations);
    if (!folder.descriptor.isValid())
        return AskpassScriptError::fileSystem(AskpassFailureStage::directory, askpassFailureKind(folder.error));

    const QString name = QStringLiteral("askpass-%1.sh")
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString scriptPath = folder.path + u'/' + name;
    const QByteArray text
        = askpassScriptText(executablePath, sanitizedAskpassToken(token), askpassCancelMarkerPath(scriptPath)).toUtf8();
    const QByteArray fileName = QFile::encodeName(name);
    const int dir = folder.descriptor.get();

    // Created exclusively and closed to everyone else from its first byte.
    UniqueFileDescriptor script(
        ::openat(dir, fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!script.isValid())
        return AskpassScriptError::fileSystem(AskpassFailureStage::script, askpassFailureKind(errno));
    if (::fchmod(script.get(), 0700) != 0) {
        const int error = errno;
        ::unlinkat(dir, fileName.constData(), 0);
        return AskpassScriptError::fileSystem(AskpassFailureStage::permissions, askpassFailureKind(error));
    }
    if (!writeAllBytes(script.get(), text) || ::close(script.release()) != 0) {
        const int error = errno;
        ::unlinkat(dir, fileName.constData(), 0);
        return AskpassScriptError::fileSystem(AskpassFailureStage::script, askpassFailureKind(error));
    }
    return scriptPath;
}

} // namespace

AskpassScriptLocations AskpassScriptLocations::system()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

HomebrewFailureKind askpassFailureKind(int errnoValue)
{
    return errnoValue == ENOSPC || errnoValue == EDQUOT ? HomebrewFailureKind::storageFull
                                                        : HomebrewFailureKind::askpassUnavailable;
}

QString sanitizedAskpassToken(const QString& token)
{
    QString kept;
    for (const uint scalar : token.toUcs4()) {
        const auto c = static_cast<char32_t>(scalar);
        if (QChar::isLetterOrNumber(c) || c == U'-' || c == U'_' || c == U'+' || c == U'@' || c == U'.')
            kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

QString askpassCancelMarkerPath(const QString& scriptPath)
{
    return scriptPath + QStringLiteral(".cancelled");
}

QString askpassScriptText(const QString& executablePath, const QString& sanitizedToken, const QString& markerPath)
{
    return QStringLiteral("#!/bin/sh\nexec ") + shellQuoted(executablePath) + QStringLiteral(" --askpass ")
           + shellQuoted(sanitizedToken) + QStringLiteral("   --askpass-cancel-marker ") + shellQuoted(markerPath);
}

QCoro::Task<QString> writeAskpassScript(QString token, std::optional<QString> directory,
                                        std::optional<QString> executablePath, AskpassScriptLocations locations)
{
    if (!executablePath)
        throw AskpassScriptError::executableUnavailable();
    // The worker holds its own copies: it may outlive this frame if the run is dropped.
    auto writing = QtConcurrent::run([token, directory, executable = *executablePath, locations] {
        return writeScriptFile(token, directory, executable, locations);
    });
    const WriteOutcome outcome = co_await writing;
    if (const auto* error = std::get_if<AskpassScriptError>(&outcome))
        throw *error;
    co_return std::get<QString>(outcome);
}

QCoro::Task<> removeAskpassScript(QString scriptPath)
{
    auto removing = QtConcurrent::run([scriptPath] {
        ::unlink(QFile::encodeName(scriptPath).constData());
        ::unlink(QFile::encodeName(askpassCancelMarkerPath(scriptPath)).constData());
    });
    co_await removing;
}

LocalHomebrewError askpassUnavailableError(const std::exception& error)
{
    if (const auto* askpass = dynamic_cast<const AskpassScriptError*>(&error)) {
        if (const auto* fileSystem = std::get_if<AskpassScriptError::FileSystem>(&askpass->value()))
            return LocalHomebrewError::askpassUnavailable(fileSystem->stage, fileSystem->failureKind);
        return LocalHomebrewError::askpassUnavailable(AskpassFailureStage::executable,
                                                      HomebrewFailureKind::askpassUnavailable);
    }
    return LocalHomebrewError::askpassUnavailable(AskpassFailureStage::unknown, HomebrewFailureKind::askpassUnavailable);
}

} // namespace tarnova
