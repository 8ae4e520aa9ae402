#pragma once

#include "catalog/Cask.h"
#include "catalog/DownloadMetadataProvider.h"
#include "installed/CaskInstallationIndex.h"
#include "operations/CaskActionPresentation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnova {

// One line of the information popover.
struct CaskInfoRowValue {
    QString property;
    QString value;
    // An address the value links to; only http and https ones open.
    std::optional<QString> link;

    bool operator==(const CaskInfoRowValue&) const = default;
};

// The category a card names and the popover lists, as the catalogue resolved it.
struct CaskCategoryLabel {
    QString mainID;
    QString mainName;
    QStringList subcategoryNames;

    bool operator==(const CaskCategoryLabel&) const = default;
};

// Everything the rows of the information popover are made from.
struct CaskInfoInput {
    Cask cask;
    std::optional<CaskCategoryLabel> category;
    // Absent until the size probe answers.
    std::optional<DownloadSizeResult> downloadSize;
    CaskActionPresentation actionPresentation;
    std::optional<QString> externalVersion;
    std::optional<CaskInstallationDates> installationDates;

    bool operator==(const CaskInfoInput&) const = default;
};

// Turns the gathered input into the popover's rows, in display order; the
// catalogue view model provides it.
using CaskInfoRowsBuilder = std::function<QList<CaskInfoRowValue>(const CaskInfoInput&)>;

} // namespace tarnova
