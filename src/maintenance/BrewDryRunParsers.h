#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnova {

// The bytes `brew cleanup --dry-run` would free under the Cellar or the
// Caskroom: the sum of the sizes of its "Would remove: " lines there. Other
// lines, and lines whose size cannot be read, count nothing.
qint64 parseCleanupDryRun(const QString& output);

// The last size written on a line ("41.9MB", "1,536KB", "512B"), in bytes.
// Units go in steps of 1024, as brew's own formatter writes them. Nothing
// when the line holds none, or the figure does not fit 64 bits.
std::optional<qint64> parseDryRunSize(const QString& line);

// The formulae `brew autoremove --dry-run` lists under its "Would
// autoremove" header, in output order; the list ends at an empty line or at
// the next "==>" line. Empty without a header.
QStringList parseAutoremoveDryRun(const QString& output);

} // namespace tarnova
