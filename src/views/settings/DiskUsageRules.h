#pragma once

#include "maintenance/MaintenanceViewModel.h"
#include "views/design/DesignTokens.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnova {

// What the disk card shows in a category's action column.
enum class DiskRowAction {
    // The category's clean button.
    cleanButton,
    // The working pill while its clean-up runs.
    working,
    // The mark that there is nothing to clean.
    allClean,
    // An empty column: the applications, or a row not measured yet.
    spacer,
};

// The category's colour in the bar and in its row's swatch.
struct DiskCategoryStyle {
    ColorToken color;
    double opacity = 1;

    bool operator==(const DiskCategoryStyle&) const = default;
};
DiskCategoryStyle diskCategoryStyle(DiskCategoryID category);

// The keyed texts of a category's row.
QString diskCategoryLabel(DiskCategoryID category);
// The clean button's title; none for the applications, which cannot be cleaned.
std::optional<QString> diskCleanButtonTitle(DiskCategoryID category);
// What a screen reader calls the row's button: its title and the category
// it clears, "Clean Up Download Cache"; empty where the row has no button.
QString diskCleanButtonAccessibleName(DiskCategoryID category);
bool isCleanable(DiskCategoryID category);

// What one row is decided from.
struct DiskRowFacts {
    DiskCategoryID category = DiskCategoryID::apps;
    // None while the category has not been measured.
    std::optional<qint64> bytes;
    MaintenanceViewModel::TaskState state = MaintenanceViewModel::TaskState::idle;
    bool failed = false;
    // The failed clean-up was stopped at its time limit.
    bool timedOut = false;
    // The orphans row describes itself with them.
    QStringList orphanFormulae;
    // The applications row counts them.
    qint64 installedCaskCount = 0;
    // The failed clean-up left a folder alone that was no cache of Homebrew's.
    bool refused = false;
    // The download cache: what its clean-up would leave, or once it ran, left.
    CacheLeftovers cacheLeftovers;

    bool cleanedOut() const { return isCleanable(category) && bytes == 0; }
};

// What the cache's clean-up leaves, each reason with its count and size,
// joined by " · ": what will stay before the clean-up, what stayed after it.
QString cacheLeftoversText(const CacheLeftovers& leftovers, bool cleanedUp);

// Each by the first rule that applies: refused, failed with something of
// Homebrew's left (what stayed), failed (or stopped at its limit), cleaned
// (or what the clean-up left), the cache left whole, what the cache's
// clean-up would leave, measured empty, else the category's description.
QString rowDetailText(const DiskRowFacts& row);
ColorToken rowDetailColor(const DiskRowFacts& row);
// "…" before a measurement, nothing for an empty cleanable row, else the size
// (or that it could not be measured).
QString rowSizeText(const DiskRowFacts& row);
// The all-clean mark only when nothing at all is left.
DiskRowAction rowAction(const DiskRowFacts& row);
// Faded once cleaned.
double rowSwatchOpacity(const DiskRowFacts& row);

// The header's big number: the reclaimable bytes, "…" while none is
// measured, or that the size is unknown when all there is could not be measured.
QString diskReclaimableText(const std::optional<qint64>& reclaimableBytes);
// The header's total (reclaimable plus applications); none while nothing
// reclaimable is measured or all there is could not be measured.
std::optional<QString> diskTotalText(const std::optional<qint64>& reclaimableBytes, const DiskBytes& diskBytes);
// A category's share of the bar's width, 0 to 1.
double diskBarFraction(DiskCategoryID category, const DiskBytes& diskBytes,
                       const std::optional<qint64>& reclaimableBytes);

// A folder as the card lists it: the home folder written "~".
QString abbreviatedFolderPath(const QString& path, const QString& home);

} // namespace tarnova
