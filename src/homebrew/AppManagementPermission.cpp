/*
 * Judges whether other applications' bundles can be changed by creating a throwaway file in their
 * Contents folders. The assessment tries a given target first and, when that settles nothing,
 * works through the applications that carry the provenance attribute. Ordinary file permissions
 * are checked before each attempt, so that a folder closed to this user anyway isn't mistaken for
 * a refusal. The provider at the end runs this on a worker thread with no target.
 */
#include "AppManagementPermission.h"

#include "support/UniqueFileDescriptor.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarnova {

namespace AppManagementPermission {

namespace {

enum class ProbeFile { created, refused, failed };

ProbeFile tryProbeFile(const QString& contentsPath)
{
    // A fresh UUID together with O_EXCL means an existing file is not opened, so the unlink below
    // removes the file made here.
    const QString name = QStringLiteral(".com.tarnova.permission-probe.")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray path = QFile::encodeName(contentsPath + u'/' + name);
    UniqueFileDescriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    // EPERM alone counts as a refusal; other errors, such as EACCES or a missing folder, say
    // nothing about the permission.
    if (!file.isValid())
        return errno == EPERM ? ProbeFile::refused : ProbeFile::failed;
    file.reset();
    ::unlink(path.constData());
    return ProbeFile::created;
}

QString contentsOf(const QString& applicationPath)
{
    return applicationPath + QStringLiteral("/Contents");
}

} // namespace

QString rawValue(Evidence evidence)
{
    switch (evidence) {
    case Evidence::target:
        return QStringLiteral("target");
    case Evidence::generic:
        return QStringLiteral("generic");
    case Evidence::unverified:
        return QStringLiteral("unverified");
    }
    return {};
}

std::optional<Evidence> evidenceFromRaw(QStringView raw)
{
    for (Evidence evidence : {Evidence::target, Evidence::generic, Evidence::unverified}) {
        // Comparing against rawValue keeps the two directions in step; the match is
        // case-sensitive.
        if (raw == rawValue(evidence))
            return evidence;
    }
    return std::nullopt;
}

ProbeEnvironment ProbeEnvironment::system()
{
    ProbeEnvironment environment;
    // A bundled program runs from "Name.app/Contents/MacOS"; elsewhere there is no bundle.
    for (QDir dir(QCoreApplication::applicationDirPath()); !dir.isRoot(); ) {
        // The nearest enclosing bundle wins, since the walk goes upwards from the program's folder
        // and stops at the first match.
        if (dir.dirName().endsWith(QStringLiteral(".app"))) {
            environment.ownBundleName = dir.dirName();
            break;
        }
        if (!dir.cdUp())
            break;
    }
    return environment;
}

bool isClassicallyWritable(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // An owner is judged by the owner bit alone. A root-owned folder with mode 0755 gives false
    // for another user, and mode 0777 gives true.
    if (info.st_uid == ::getuid())
        return (info.st_mode & S_IWUSR) != 0;
    return (info.st_mode & S_IWOTH) != 0;
}

QStringList provenanceCandidates(const ProbeEnvironment& environment)
{
    const QDir folder(environment.applicationsFolder);
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    const QByteArray attribute = environment.provenanceAttribute.toUtf8();
    QStringList candidates;
    for (const QString& entry : entries) {
        if (QFileInfo(entry).suffix() != QStringLiteral("app") || entry == environment.ownBundleName)
            continue;
        const QString path = folder.filePath(entry);
        // With a null buffer and size 0 the call returns the attribute's length, or -1 on failure,
        // so a missing attribute and an empty one are both left out.
        const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), attribute.constData(), nullptr, 0);
        if (size >= 1)
            candidates.append(path);
    }
    return candidates;
}

ProbeOutcome probeTarget(const QString& applicationPath)
{
    const QString contents = contentsOf(applicationPath);
    if (!isClassicallyWritable(contents))
        return ProbeOutcome::inconclusive;
    switch (tryProbeFile(contents)) {
    case ProbeFile::created:
        return ProbeOutcome::succeeded;
    case ProbeFile::refused:
        return ProbeOutcome::refused;
    case ProbeFile::failed:
        break;
    }
    return ProbeOutcome::inconclusive;
}

Assessment assess(const std::optional<QString>& targetApplication, const ProbeEnvironment& environment)
{
    const QStringList candidates = provenanceCandidates(environment);
    if (targetApplication) {
        switch (probeTarget(*targetApplication)) {
        case ProbeOutcome::succeeded:
            return {Status::granted, Evidence::target};
        case ProbeOutcome::refused:
            return {Status::denied, Evidence::target};
        case ProbeOutcome::inconclusive:
            break;
        }
    }
    // Three applications that accept the file make a yes; one refusal a no.
    int successes = 0;
    for (const QString& candidate : candidates) {
        const QString contents = contentsOf(candidate);
        if (!isClassicallyWritable(contents))
            continue;
        switch (tryProbeFile(contents)) {
        case ProbeFile::created:
            // Two earlier successes plus this one make three. Attempts that failed for other
            // reasons don't count, and a refusal after two successes still ends in denied.
            if (successes == 2)
                return {Status::granted, Evidence::generic};
            ++successes;
            break;
        case ProbeFile::refused:
            return {Status::denied, Evidence::generic};
        case ProbeFile::failed:
            break;
        }
    }
    // Reached with fewer than three successes and no refusal, for instance when there are no
    // candidates.
    return {Status::unknown, std::nullopt};
}

} // namespace AppManagementPermission

SystemAppManagementPermissionProvider::SystemAppManagementPermissionProvider(
    AppManagementPermission::ProbeEnvironment environment)
    : environment_(std::move(environment))
{
}

QCoro::Task<AppManagementPermission::Status> SystemAppManagementPermissionProvider::currentStatus()
{
    // The environment is copied into the task, so the worker thread doesn't touch this object.
    auto assessing = QtConcurrent::run(
        [environment = environment_] { return AppManagementPermission::assess(std::nullopt, environment); });
    const AppManagementPermission::Assessment assessment = co_await assessing;
    co_return assessment.status;
}

} // namespace tarnova
