#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

// A file's text when it is readable, at most maximumBrewfileSize bytes and
// valid UTF-8 (a leading byte-order mark is dropped); nothing otherwise.
std::optional<QString> readBrewfileText(const QString& path);
// Writes the text as UTF-8, atomically: a failed write leaves an existing
// file whole. Returns whether the file was written.
bool writeBrewfileText(const QString& path, const QString& text);

// Exports the tokens as a Brewfile at the path and says how it went.
BrewfileNote exportBrewfile(const QString& path, const QStringList& tokens, const QString& homePath);

// What an import found in a chosen file: its cask tokens and the name under
// which the import sheet shows it, or the note that it holds nothing to import.
struct BrewfileImportReading {
    QString fileName;
    QStringList tokens;
    // Set, and tokens empty, when the file is unreadable, too large, not
    // UTF-8 or without a cask line.
    std::optional<BrewfileNote> note;

    bool operator==(const BrewfileImportReading&) const = default;
};

BrewfileImportReading readBrewfileForImport(const QString& path, const QString& homePath);

} // namespace tarnova
