#pragma once

#include "CaskOperationState.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace tarnova {

// Reads from a window of cleaned brew output where an operation stands.
namespace BrewProgressParser {

struct ByteCounts {
    qint64 completed = 0;
    qint64 total = 0;
    bool operator==(const ByteCounts&) const = default;
};

struct Update {
    // The phase of the latest recognised line.
    std::optional<CaskOperationPhase> phase;
    // The counts of the last download line, when both could be read.
    std::optional<ByteCounts> byteProgress;
    // A previously downloaded file; only with phase usingCachedDownload.
    std::optional<QString> cachedDownloadPath;
    bool operator==(const Update&) const = default;
};

struct PhaseMarker {
    QString text;
    CaskOperationPhase phase;
};

// A download line with completed and total amounts ("Downloading 1.2MB/3.4MB"),
// or with a total not known yet ("Downloading  12.3MB/-------"); compiled once
// and shared by every thread.
const QRegularExpression& downloadPattern();

// Texts whose latest occurrence announces a phase, in order of precedence.
const QList<PhaseMarker>& phaseMarkers();

// Pure; safe to call from any thread.
Update parse(const QString& output);

} // namespace BrewProgressParser

} // namespace tarnova
