#include "FolderWalk.h"

#include "support/UniqueFileDescriptor.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace tarnova {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders held open at once. Deeper ones are closed and reached again
// through "..", so the walk neither runs out of descriptors in a deep tree
// nor starves the threads beside it.
constexpr qsizetype descriptorBudget = 8;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool outOfDescriptors()
{
    return errno == EMFILE || errno == ENFILE;
}

// One folder on the way down: its entries are read when it is entered, so
// that removals while it is walked cannot upset the listing.
struct Frame {
    QByteArray name;
    // Closed while the walk is deeper than the budget allows.
    UniqueFileDescriptor descriptor;
    // Who it is, to recognise it when it is opened again.
    struct stat status {};
    QList<QByteArray> entries;
    qsizetype next = 0;
};

class Walk {
public:
    Walk(const FolderWalkVisitor& visitor, const FileSystemIdentifying& fileSystems)
        : visitor_(visitor), fileSystems_(fileSystems)
    {
    }

    bool run(int folder)
    {
        Frame top;
        top.descriptor = retrying([folder] { return ::fcntl(folder, F_DUPFD_CLOEXEC, 0); });
        if (!top.descriptor.isValid() || ::fstat(top.descriptor.get(), &top.status) != 0)
            return false;
        fileSystem_ = fileSystems_.fileSystemOf(top.status);
        std::optional<QList<QByteArray>> entries = entryNames(top.descriptor.get());
        if (!entries)
            return false;
        top.entries = std::move(*entries);
        frames_.push_back(std::move(top));

        while (!frames_.empty()) {
            Frame& current = frames_.back();
            if (current.descriptor.isValid() && current.next < current.entries.size()) {
                // A copy: the visit may move the frames.
                const QByteArray name = current.entries.at(current.next++);
                visit(name);
            } else
                leave();
        }
        return true;
    }

private:
    void missed(int error) const
    {
        if (visitor_.missed)
            visitor_.missed(error);
    }

    // When the process has no descriptor left, the walk gives back all it
    // holds but the current folder's, and tries once more.
    void giveBackDescriptors()
    {
        for (qsizetype index = 0; index + 1 < qsizetype(frames_.size()); ++index)
            frames_[index].descriptor.reset();
    }

    template <typename Open>
    UniqueFileDescriptor retrying(Open open)
    {
        int descriptor = open();
        if (descriptor < 0 && outOfDescriptors()) {
            giveBackDescriptors();
            descriptor = open();
        }
        return UniqueFileDescriptor(descriptor);
    }

    std::optional<QList<QByteArray>> entryNames(int folder)
    {
        std::optional<QList<QByteArray>> names = folderEntryNames(folder);
        if (!names && outOfDescriptors()) {
            giveBackDescriptors();
            names = folderEntryNames(folder);
        }
        return names;
    }

    void visit(const QByteArray& name)
    {
        const int folder = frames_.back().descriptor.get();
        struct stat status {};
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                missed(errno);
            return;
        }
        if (fileSystems_.liesBeyond(fileSystem_, folder, name.constData(), status)) {
            if (visitor_.otherFileSystem)
                visitor_.otherFileSystem(folder, name.constData(), status);
            return;
        }
        if (!S_ISDIR(status.st_mode)) {
            if (visitor_.entry)
                visitor_.entry(folder, name.constData(), status);
            return;
        }
        Frame child;
        child.name = name;
        child.descriptor = retrying([this, &name] {
            return ::openat(frames_.back().descriptor.get(), name.constData(), folderFlags);
        });
        if (!child.descriptor.isValid()) {
            if (errno != ENOENT)
                missed(errno);
            return;
        }
        // Swapped for another folder since it was looked at: not entered.
        if (::fstat(child.descriptor.get(), &child.status) != 0 || !sameFile(child.status, status)) {
            missed(0);
            return;
        }
        std::optional<QList<QByteArray>> entries = entryNames(child.descriptor.get());
        if (!entries) {
            missed(errno);
            return;
        }
        child.entries = std::move(*entries);
        if (visitor_.enteredFolder)
            visitor_.enteredFolder(child.descriptor.get(), child.status);
        frames_.push_back(std::move(child));
        keepWithinBudget();
    }

    // Closes the folders farthest up, which are needed again last.
    void keepWithinBudget()
    {
        qsizetype open = 0;
        for (const Frame& frame : frames_)
            open += frame.descriptor.isValid() ? 1 : 0;
        for (Frame& frame : frames_) {
            if (open <= descriptorBudget)
                break;
            if (frame.descriptor.isValid()) {
                frame.descriptor.reset();
                --open;
            }
        }
    }

    void leave()
    {
        Frame finished = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty())
            return;
        Frame& parent = frames_.back();
        if (!parent.descriptor.isValid() && finished.descriptor.isValid()) {
            const int below = finished.descriptor.get();
            UniqueFileDescriptor up = retrying([below] { return ::openat(below, "..", folderFlags); });
            struct stat status {};
            // A folder moved meanwhile leads elsewhere: the rest of the parent is given up.
            if (up.isValid() && ::fstat(up.get(), &status) == 0 && sameFile(status, parent.status))
                parent.descriptor = std::move(up);
        }
        if (!finished.descriptor.isValid() || finished.next < finished.entries.size())
            missed(0);
        finished.descriptor.reset();
        if (!parent.descriptor.isValid())
            return;
        if (visitor_.leftFolder)
            visitor_.leftFolder(parent.descriptor.get(), finished.name.constData());
    }

    const FolderWalkVisitor& visitor_;
    const FileSystemIdentifying& fileSystems_;
    quint64 fileSystem_ = 0;
    std::vector<Frame> frames_;
};

} // namespace

std::optional<QList<QByteArray>> folderEntryNames(int folder)
{
    // A copy, for the listing closes what it is given.
    UniqueFileDescriptor copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    DIR* directory = copy.isValid() ? ::fdopendir(copy.get()) : nullptr;
    if (!directory)
        return std::nullopt;
    copy.release();
    // The copy shares its position with the caller's descriptor.
    ::rewinddir(directory);
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(directory);
    return names;
}

bool walkFolder(int folder, const FolderWalkVisitor& visitor, const FileSystemIdentifying& fileSystems)
{
    return Walk(visitor, fileSystems).run(folder);
}

qint64 bytesBelow(int folder, const FileSystemIdentifying& fileSystems,
                  const std::function<void(const struct stat&)>& otherFileSystem)
{
    qint64 total = 0;
    const FolderWalkVisitor measurement{
        .entry = [&total](int, const char*, const struct stat& status) {
            if (S_ISREG(status.st_mode))
                total += allocatedBytes(status);
        },
        .enteredFolder = {},
        .leftFolder = {},
        .missed = {},
        .otherFileSystem = [&otherFileSystem](int, const char*, const struct stat& status) {
            if (otherFileSystem)
                otherFileSystem(status);
        },
    };
    walkFolder(folder, measurement, fileSystems);
    return total;
}

} // namespace tarnova
