#pragma once

#include "support/FileReplacement.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <variant>

namespace tarnova {

// The outcome of an export or import, shown under its row of the shelf page.
struct BrewfileNote {
    // Already localised; shown unchanged.
    QString message;
    bool isFailure = false;

    bool operator==(const BrewfileNote&) const = default;
};

// The largest file an import reads; a Brewfile is a few kilobytes.
inline constexpr qint64 maximumBrewfileSize = 1024 * 1024;

// The path with the home folder shortened to "~".
QString abbreviatingWithTildeInPath(const QString& path, const QString& homePath);

// Outside text (a path, a name from a mirror, an address) as a note shows it:
// at most `length` characters and an ellipsis, line breaks shown as "⏎" and
// other invisible characters as "�", so that it cannot reshape the note.
QString shownInNote(const QString& text, qsizetype length);

// Why a chosen file gave no text.
enum class BrewfileReadFailure {
    // Missing, not permitted, or failing as it is read.
    unreadable,
    // A folder, a pipe, a socket, a terminal or a device: reading one could wait forever.
    notRegularFile,
    tooLarge,
    notUtf8,
};

// A file's text, or why there is none.
using BrewfileTextReading = std::variant<QString, BrewfileReadFailure>;

// The text of a regular file of at most maximumBrewfileSize bytes in valid
// UTF-8 (a leading byte-order mark is dropped). Never waits on a pipe or a
// device, but may on a slow disk: call it off the GUI thread.
BrewfileTextReading readBrewfileText(const QString& path);
// Writes the text as UTF-8, atomically: a failed write leaves an existing
// file byte for byte. Nothing when the file was written, else why not.
std::optional<FileReplacementFailure> writeBrewfileText(const QString& path, const QString& text);
// Why an export's write to `path` failed, in words the user can act on.
BrewfileNote brewfileWriteFailureNote(const FileReplacementFailure& failure, const QString& path,
                                      const QString& homePath);

// What an export finds at its path; a symbolic link counts as what it
// points to, since the write replaces the link's target and keeps the link.
enum class BrewfileExportPlace {
    // Nothing there: the export creates the file.
    nothing,
    // A file, or a link to one or to nothing, which the export replaces
    // once the user agrees.
    file,
    // A folder, a pipe, a socket or a device, or a link to one: never replaced.
    notAFile,
};

BrewfileExportPlace brewfileExportPlace(const QString& path);

// The local path that a save dialog's address names, or the note that says
// why nothing can be written there. Qt's own dialog gives a typed name as a
// bare absolute path without a scheme, which names a local file just as well.
std::variant<QString, BrewfileNote> brewfileExportPath(const QUrl& chosen);

// How an export went: its note, and the tokens it left out for lacking
// Homebrew's token form (none when nothing was written).
struct BrewfileExportOutcome {
    BrewfileNote note;
    QStringList leftOutTokens;

    bool operator==(const BrewfileExportOutcome&) const = default;
};

// Exports the tokens of Homebrew's token form as a Brewfile at the path;
// refuses a path that names something other than a file. May wait on a slow
// disk: call it off the GUI thread.
BrewfileExportOutcome exportBrewfile(const QString& path, const QStringList& tokens, const QString& homePath);

// The line that names the tokens an export left out; empty when there are none.
QString brewfileLeftOutText(const QStringList& leftOutTokens);

// What an import found in a chosen file: its cask tokens and the name under
// which the import sheet shows it, or the note that says why there is nothing
// to import.
struct BrewfileImportReading {
    QString fileName;
    QStringList tokens;
    // Set, and tokens empty, when the file is not a regular file, unreadable,
    // too large, not UTF-8 or without a cask line.
    std::optional<BrewfileNote> note;
    // The tap, brew and mas lines the import skips.
    QStringList skippedLines;

    bool operator==(const BrewfileImportReading&) const = default;
};

// Reads and parses a chosen file; safe to run off the GUI thread.
BrewfileImportReading readBrewfileForImport(const QString& path, const QString& homePath);

} // namespace tarnova
