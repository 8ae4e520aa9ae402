#pragma once

#include <QString>
#include <QStringList>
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

// Why a chosen file gave no text.
enum class BrewfileReadFailure {
    unreadable,
    // A folder, a pipe, a terminal or a device: reading one could wait forever.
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
// file whole. Returns whether the file was written.
bool writeBrewfileText(const QString& path, const QString& text);

// Whether an export to the path would replace something, so that the user
// is asked first. A folder is never replaced: the write fails instead.
bool brewfileExportReplacesFile(const QString& path);

// How an export went: its note, and the tokens it left out for lacking
// Homebrew's token form (none when nothing was written).
struct BrewfileExportOutcome {
    BrewfileNote note;
    QStringList leftOutTokens;

    bool operator==(const BrewfileExportOutcome&) const = default;
};

// Exports the tokens of Homebrew's token form as a Brewfile at the path.
BrewfileExportOutcome exportBrewfile(const QString& path, const QStringList& tokens, const QString& homePath);

// The line that names the tokens an export left out; empty when there are none.
QString brewfileLeftOutText(const QStringList& leftOutTokens);

// What an import found in a chosen file: its cask tokens and the name under
// which the import sheet shows it, or the note that it holds nothing to import.
struct BrewfileImportReading {
    QString fileName;
    QStringList tokens;
    // Set, and tokens empty, when the file is not a regular file, unreadable,
    // too large, not UTF-8 or without a cask line.
    std::optional<BrewfileNote> note;

    bool operator==(const BrewfileImportReading&) const = default;
};

// Reads and parses a chosen file; safe to run off the GUI thread.
BrewfileImportReading readBrewfileForImport(const QString& path, const QString& homePath);

} // namespace tarnova
