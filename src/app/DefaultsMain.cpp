#include "DefaultsMain.h"

#include "support/FileReplacement.h"
#include "support/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <optional>

namespace tarnova {
namespace {

// The first thing on the way to the file at `path` that is there but is no
// folder, when there is one.
std::optional<QString> blockingFile(const QString& path)
{
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.isRoot(); folder = QFileInfo(folder.absolutePath())) {
        if (folder.exists() && !folder.isDir())
            return folder.filePath();
        if (folder.exists())
            break;
    }
    return std::nullopt;
}

// Why the file at `path` could not be written.
QString writeFailure(const QString& path, std::optional<UserDefaults::SaveFailure> failure)
{
    const QString reason = QStringLiteral("cannot write the settings file %1").arg(path);
    if (const std::optional<QString> file = blockingFile(path))
        return reason + QStringLiteral(": %1 is not a folder").arg(*file);
    switch (failure.value_or(UserDefaults::SaveFailure::other)) {
    case UserDefaults::SaveFailure::diskFull:
        return reason + QStringLiteral(": the disk is full");
    case UserDefaults::SaveFailure::notWritable:
        return reason + QStringLiteral(": its folder may not be written");
    case UserDefaults::SaveFailure::fileNotWritable:
        return reason + QStringLiteral(": the file may not be written");
    case UserDefaults::SaveFailure::mountedFile:
        return reason + QStringLiteral(": it is a mounted file, which cannot be replaced");
    case UserDefaults::SaveFailure::busy:
        return reason + QStringLiteral(": another program holds it; try again once it has ended");
    case UserDefaults::SaveFailure::other:
        break;
    }
    return reason;
}

int fail(const QString& reason)
{
    std::fprintf(stderr, "tarnova: nothing was written: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int defaultsMain(const char* programName, const DefaultsCommand& command)
{
    // Only the program name: the key and value are never read as Qt options.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(programName), nullptr};
    QCoreApplication application(qtArgc, qtArgv);

    // The store's own record beside the settings: a write of it would not be kept.
    if (command.key == UserDefaults::keyChangesKey())
        return fail(QStringLiteral("%1 is Tarnova's own record of changes, not a setting").arg(command.key));
    UserDefaults& defaults = UserDefaults::standard();
    const QString path = QDir::toNativeSeparators(defaults.filePath());
    // Writing over a file that could not be read would lose every other setting in it.
    switch (defaults.status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError:
        return fail(QStringLiteral("the settings file %1 is not in the form Tarnova writes; it is left as it is").arg(path));
    case QSettings::AccessError:
        // Another user's link in a shared folder is read as little as it is
        // written through: what stops the change is that it cannot be written.
        if (openReachedFile(defaults.filePath(), O_PATH | O_CLOEXEC).linkRefused)
            return fail(writeFailure(path, UserDefaults::SaveFailure::fileNotWritable));
        return fail(QStringLiteral("cannot read the settings file %1").arg(path));
    }
    // A settings folder that cannot be there is told as such before any try.
    if (blockingFile(path))
        return fail(writeFailure(path, std::nullopt));
    // One write, waiting once for a program that holds the file; the store
    // makes no retry here and writes nothing as it ends, so that a failure
    // told is final. It is written even where the file holds that value or
    // lacks the key already, so that the file tells it as the newest change
    // of the key: a running window's older change that it could not save
    // yet does not undo it later.
    defaults.setValueAsNewest(command.key, command.value ? QVariant(*command.value) : QVariant());
    if (defaults.status() != QSettings::NoError)
        return fail(writeFailure(path, defaults.saveFailure()));
    return 0;
}

} // namespace tarnova
