/*
 * Switches launch at login on and off by writing or deleting one desktop entry, and reads that
 * same file back to tell whether it is on. The state is not kept in memory, so a change made by
 * the desktop or the user shows at the next isEnabled. Ownership decides what may be touched: the
 * parser collects the entry's keys, isOurs looks for the owner key among them, and moving,
 * replacing or deleting a file depends on the answer.
 */
#include "LoginItemManaging.h"

#include "support/FileReplacement.h"
#include "support/Localizable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace tarnova {
namespace {

const QString desktopEntryGroup = QStringLiteral("[Desktop Entry]");

// The keys of the "Desktop Entry" group; nothing when the file cannot be read.
std::optional<QHash<QString, QString>> readDesktopEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A key given twice keeps its last value, since insert replaces.
    QHash<QString, QString> keys;
    bool inGroup = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& rawLine : lines) {
        // Trimming also drops the carriage return left by CRLF line ends.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys count just while the latest header is exactly the Desktop Entry one, so an
            // owner key in some other group does not make the file ours.
            inGroup = line == desktopEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals is -1 for a line without an equals sign and 0 for one with an empty key; both are
        // skipped, and so are blank lines.
        if (!inGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool isOurs(const QHash<QString, QString>& keys)
{
    return keys.value(SystemLoginItemManager::ownerKey) == QLatin1String("true");
}

bool isOurs(const QString& path)
{
    // A file that cannot be read counts as foreign, and so is left alone.
    const std::optional<QHash<QString, QString>> keys = readDesktopEntry(path);
    return keys && isOurs(*keys);
}

bool isPresent(const QString& path)
{
    // exists() follows links and is false for a dangling one, so links are asked for separately;
    // otherwise the name would look free.
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

// A value of the "string" type: backslashes and control characters escaped.
QString escapedValue(const QString& value)
{
    // One pass over the input, so the backslashes added here are not escaped again.
    QString escaped;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString LoginItemError::errorDescription() const
{
    switch (code_) {
    case invalidExecutable:
        return localized(QStringLiteral("Tarnova couldn't tell where its own program file is."));
    case foreignEntry:
        return localized(QStringLiteral("Another autostart entry with Tarnova's file name is in the way."));
    case writeFailed:
        return localized(QStringLiteral("Tarnova couldn't write its autostart entry."));
    case removeFailed:
        return localized(QStringLiteral("Tarnova couldn't remove its autostart entry."));
    }
    return {};
}

QString xdgAutostartDirectory(const QString& xdgConfigHome, const QString& homeDirectory)
{
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    const QString configHome = QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome
                                                                   : homeDirectory + QStringLiteral("/.config");
    // An unset variable is not an absolute path either: with the home folder /home/u the result is
    // then /home/u/.config/autostart.
    return QDir::cleanPath(configHome + QStringLiteral("/autostart"));
}

QString defaultAutostartDirectory()
{
    return xdgAutostartDirectory(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

// Works in two layers, quoting for the command line and then escapedValue for the file. /opt/My
// App/run just gains quotes because of its space. a$b first becomes "a\$b" and then "a\\$b" in the
// file. 100% holds no reserved character, so it stays unquoted and becomes 100%%.
QString desktopEntryExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes too, or it would vanish from the command line.
    const bool needsQuotes =
        argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString quoted;
    for (QChar c : argument) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                            c == QLatin1Char('\\')))
            quoted += QLatin1Char('\\');
        quoted += c;
        // A lone "%" would start a field code.
        if (c == QLatin1Char('%'))
            quoted += c;
    }
    if (needsQuotes)
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value's own escapes apply on top of the quoting, so a literal
    // backslash ends up as four.
    return escapedValue(quoted);
}

// The folder and file name must be set before the body runs, because adopting builds both paths
// from them. Constructing a manager can therefore already rename or delete a file on disk.
SystemLoginItemManager::SystemLoginItemManager(QString executablePath, QString autostartDirectory,
                                               QString entryFileName)
    : executablePath_(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executablePath)),
      autostartDirectory_(std::move(autostartDirectory)), entryFileName_(std::move(entryFileName))
{
    adoptEarlierEntry();
}

void SystemLoginItemManager::adoptEarlierEntry() const
{
    const QString earlier = autostartDirectory_ + QLatin1Char('/') + earlierEntryFileName;
    const QString current = entryPath();
    // With equal names there is nothing to move, and the duplicate branch below would delete the
    // one entry there is.
    if (earlier == current || !isOurs(earlier))
        return;
    // A failed move leaves the earlier entry working as it was.
    if (!isPresent(current))
        QFile::rename(earlier, current);
    else if (isOurs(current))
        QFile::remove(earlier);
}

QString SystemLoginItemManager::entryPath() const
{
    return autostartDirectory_ + QLatin1Char('/') + entryFileName_;
}

QString SystemLoginItemManager::entryContents() const
{
    // Neither Hidden nor GNOME's switch is written, so replacing an entry that the desktop had
    // turned off turns it on again.
    return desktopEntryGroup + QLatin1Char('\n') + QStringLiteral("Type=Application\n") + QStringLiteral("Name=") +
           escapedValue(localized(QStringLiteral("Tarnova"))) + QLatin1Char('\n') + QStringLiteral("Exec=") +
           desktopEntryExecArgument(executablePath_) + QLatin1Char('\n') + QStringLiteral("Terminal=false\n") +
           ownerKey + QStringLiteral("=true\n");
}

bool SystemLoginItemManager::isEnabled() const
{
    const std::optional<QHash<QString, QString>> keys = readDesktopEntry(entryPath());
    // An absent Hidden or GNOME key leaves the entry on.
    return keys && isOurs(*keys) && keys->value(QStringLiteral("Hidden")) != QLatin1String("true") &&
           keys->value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

void SystemLoginItemManager::setEnabled(bool enabled)
{
    const QString path = entryPath();
    const bool present = isPresent(path);
    // A dangling link is present but cannot be read, so it counts as foreign.
    const bool ours = present && isOurs(path);

    // Switching off comes before the executable check, so it works even when the program's path is
    // unknown. With no entry, or a foreign one, there is nothing of ours to remove and the call
    // returns without an error.
    if (!enabled) {
        if (ours && !QFile::remove(path))
            throw LoginItemError(LoginItemError::removeFailed);
        return;
    }
    if (!QDir::isAbsolutePath(executablePath_))
        throw LoginItemError(LoginItemError::invalidExecutable);
    if (present && !ours)
        throw LoginItemError(LoginItemError::foreignEntry);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(autostartDirectory_))
        throw LoginItemError(LoginItemError::writeFailed);
    // Written beside the target and renamed over it, so a reader never sees half an entry.
    if (replaceFile(path, entryContents().toUtf8()))
        throw LoginItemError(LoginItemError::writeFailed);
}

} // namespace tarnova
