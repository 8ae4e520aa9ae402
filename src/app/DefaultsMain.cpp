#include "DefaultsMain.h"

#include "support/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace tarnova {
namespace {

// Why the file at `path` could not be written: the first thing on the way
// to it that is there but is no folder, when there is one.
QString writeFailure(const QString& path)
{
    QString reason = QStringLiteral("cannot write the settings file %1").arg(path);
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.isRoot(); folder = QFileInfo(folder.absolutePath())) {
        if (folder.exists() && !folder.isDir())
            return reason + QStringLiteral(": %1 is not a folder").arg(folder.filePath());
        if (folder.exists())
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

    UserDefaults& defaults = UserDefaults::standard();
    const QString path = QDir::toNativeSeparators(defaults.filePath());
    // Writing over a file that could not be read would lose every other setting in it.
    switch (defaults.status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError:
        return fail(QStringLiteral("the settings file %1 is not in the form Tarnova writes; it is left as it is").arg(path));
    case QSettings::AccessError:
        return fail(QStringLiteral("cannot read the settings file %1").arg(path));
    }
    if (command.value)
        defaults.setValue(command.key, *command.value);
    else
        defaults.remove(command.key);
    defaults.sync();
    if (defaults.status() != QSettings::NoError)
        return fail(writeFailure(path));
    return 0;
}

} // namespace tarnova
