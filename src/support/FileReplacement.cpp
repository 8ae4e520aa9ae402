#include "FileReplacement.h"

#include "FileDescriptorWriting.h"
#include "UniqueFileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

namespace {

// Links followed before the path counts as a loop, as the system itself does.
constexpr int linkLimit = 40;
// Room for the new file's prefix and suffix within the system's name limit.
constexpr qsizetype keptNameBytes = 200;

// The file a write to `path` lands in: the end of its chain of links, which
// need not exist yet.
std::optional<QString> finalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int links = 0; info.isSymLink(); ++links) {
        if (links == linkLimit)
            return std::nullopt;
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

struct NewFile {
    UniqueFileDescriptor descriptor;
    QByteArray path;
    int error = 0;
};

// A file of a fresh name in the target's folder, made by this call alone.
NewFile createBeside(const QString& target, mode_t mode)
{
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray name = QFile::encodeName(info.fileName()).left(keptNameBytes);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray path = folder + "/." + name + '.'
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".new";
        UniqueFileDescriptor descriptor(
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (descriptor.isValid())
            return {std::move(descriptor), path, 0};
        if (errno != EEXIST)
            return {{}, {}, errno};
    }
    return {{}, {}, EEXIST};
}

} // namespace

bool FileReplacementFailure::isDiskFull() const
{
    return error == ENOSPC || error == EDQUOT;
}

bool FileReplacementFailure::isNotWritable() const
{
    return error == EACCES || error == EPERM || error == EROFS;
}

std::optional<FileReplacementFailure> replaceFile(const QString& path, QByteArrayView bytes, mode_t newFileMode)
{
    using Step = FileReplacementFailure::Step;
    const std::optional<QString> target = finalTarget(path);
    if (!target)
        return FileReplacementFailure{Step::create, ELOOP};
    const QByteArray targetName = QFile::encodeName(*target);

    struct stat existing {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    // A file its owner made read-only stays as it is, as an editor leaves it.
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return FileReplacementFailure{Step::write, errno};

    NewFile created = createBeside(*target, newFileMode);
    if (!created.descriptor.isValid())
        return FileReplacementFailure{Step::create, created.error};
    const auto failed = [&created](Step step, int error) {
        ::unlink(created.path.constData());
        return FileReplacementFailure{step, error};
    };
    if (exists && ::fchmod(created.descriptor.get(), existing.st_mode & 07777) != 0)
        return failed(Step::create, errno);
    errno = 0;
    if (!writeAllBytes(created.descriptor.get(), bytes))
        return failed(Step::write, errno != 0 ? errno : EIO);
    // A file system that runs out of room may say so only when the data
    // reaches the disk; until then the old file must stay.
    if (::fsync(created.descriptor.get()) != 0 && errno != EINVAL)
        return failed(Step::write, errno);
    if (::close(created.descriptor.release()) != 0 && errno != EINTR)
        return failed(Step::write, errno);
    if (::rename(created.path.constData(), targetName.constData()) != 0)
        return failed(Step::rename, errno);
    return std::nullopt;
}

} // namespace tarnova
