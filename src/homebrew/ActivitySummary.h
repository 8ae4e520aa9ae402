#pragma once

#include "CaskOperationTexts.h"

#include <QString>
#include <optional>

namespace tarnova {

// Which cask update all is working on; the index counts from 1.
struct CaskUpdateAllProgress {
    int currentIndex = 0;
    int totalCount = 0;
    QString currentToken;
    QString currentDisplayName;

    bool operator==(const CaskUpdateAllProgress&) const = default;
};

// The status bar's line about the work under way.
struct CaskOperationStatus {
    QString label;
    std::optional<CaskByteProgress> byteProgress;

    bool operator==(const CaskOperationStatus&) const = default;
};

} // namespace tarnova
