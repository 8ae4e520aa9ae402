/*
 * Presents the maintenance model as a list with one row per disk category, plus a few header
 * values. Signals from the maintenance model, its Homebrew service and the appearance all lead to
 * refresh(), which takes over the order of rows and tells the views to read again. data() then
 * gathers a category's facts from the model and lets the disk usage rules turn them into texts,
 * colours and controls. User actions go the other way, from a category's raw name or a folder path
 * to the maintenance model or the folder opener.
 */
#include "DiskUsageCardModel.h"

#include "FolderOpening.h"

#include "maintenance/MaintenanceTexts.h"
#include "operations/LocalHomebrewService.h"
#include "views/design/Appearance.h"

#include <QVariantMap>

namespace tarnova {

// data() casts a DiskRowAction to int and QML compares it with Action, so the two enums must keep
// equal values. Reordering either one stops the build here.
static_assert(int(DiskRowAction::cleanButton) == DiskUsageCardModel::CleanButton
              && int(DiskRowAction::working) == DiskUsageCardModel::Working
              && int(DiskRowAction::allClean) == DiskUsageCardModel::AllClean
              && int(DiskRowAction::spacer) == DiskUsageCardModel::Spacer);

DiskUsageCardModel::DiskUsageCardModel(QObject* parent) : QAbstractListModel(parent)
{
    // data() hands out finished colours, not tokens, so a switch between light and dark needs the
    // rows to be read again.
    connect(&Appearance::shared(), &Appearance::isDarkChanged, this, &DiskUsageCardModel::refresh);
}

void DiskUsageCardModel::setViewModel(MaintenanceViewModel* viewModel)
{
    // Setting the same model again must not connect a second time, or each signal would refresh
    // the card twice.
    if (viewModel_ == viewModel)
        return;
    if (viewModel_) {
        // Drops the connections from the old model to this card, so that it can no longer refresh
        // a card that shows another model. Connections to other receivers stay.
        disconnect(viewModel_, nullptr, this, nullptr);
        // The Homebrew service is a sender of its own, which the line above does not cover.
        disconnect(&viewModel_->localHomebrew(), nullptr, this, nullptr);
    }
    viewModel_ = viewModel;
    if (viewModel_) {
        // The signals can share one list only because their member pointer types are the same; one
        // with other parameters would need its own connect call.
        for (auto signal : {&MaintenanceViewModel::diskBytesChanged, &MaintenanceViewModel::rowStatesChanged,
                            &MaintenanceViewModel::failedRowsChanged, &MaintenanceViewModel::orphanFormulaeChanged,
                            &MaintenanceViewModel::cachedInstallersChanged, &MaintenanceViewModel::cacheLeftoversChanged,
                            &MaintenanceViewModel::expandedRowsChanged,
                            &MaintenanceViewModel::hasDiskSnapshotChanged,
                            &MaintenanceViewModel::managedCaskCountChanged})
            connect(viewModel_, signal, this, &DiskUsageCardModel::refresh);
        // The folders follow the Homebrew location.
        connect(&viewModel_->localHomebrew(), &LocalHomebrewService::customBrewPrefixChanged, this,
                &DiskUsageCardModel::refresh);
        connect(&viewModel_->localHomebrew(), &LocalHomebrewService::brewVersionChanged, this,
                &DiskUsageCardModel::refresh);
    }
    // Runs after viewModel_ is replaced and before viewModelChanged, so listeners to that signal
    // find the new rows. With no model the order becomes empty and the rows go.
    refresh();
    Q_EMIT viewModelChanged();
}

void DiskUsageCardModel::refresh()
{
    // An equal order keeps the rows and announces new data for them; a different one resets the
    // list. If the cache outgrows the old versions, for example, the two rows swap and the whole
    // list is rebuilt.
    const QList<DiskCategoryID> order = viewModel_ ? viewModel_->categoriesBySize() : QList<DiskCategoryID>();
    if (order != order_) {
        beginResetModel();
        order_ = order;
        endResetModel();
    } else if (!order_.isEmpty()) {
        // No roles are named, which tells views that any of them may have changed.
        Q_EMIT dataChanged(index(0), index(static_cast<int>(order_.size()) - 1));
    }
    // Sent on each refresh, even when there are no rows, because the header's properties depend on
    // the same model and notify through this signal.
    Q_EMIT changed();
}

bool DiskUsageCardModel::measuring() const
{
    // Having no model counts as measuring, so the card stays veiled until there is one with a
    // finished scan.
    return !viewModel_ || !viewModel_->hasDiskSnapshot();
}

QString DiskUsageCardModel::reclaimableText() const
{
    // Without a model this passes on "no number yet", which shows as an ellipsis.
    return diskReclaimableText(viewModel_ ? viewModel_->reclaimableBytes() : std::nullopt);
}

QString DiskUsageCardModel::totalText() const
{
    if (!viewModel_)
        return {};
    return diskTotalText(viewModel_->reclaimableBytes(), viewModel_->diskBytes()).value_or(QString());
}

qint64 DiskUsageCardModel::installedCaskCount() const
{
    return viewModel_ ? viewModel_->managedCaskCount() : 0;
}

DiskRowFacts DiskUsageCardModel::facts(DiskCategoryID category) const
{
    // Without a model only the category is filled in, and the rest keeps its defaults.
    DiskRowFacts row;
    row.category = category;
    if (!viewModel_)
        return row;
    const DiskBytes& bytes = viewModel_->diskBytes();
    // A category missing from the map leaves the row's bytes unset, which the rules show as an
    // ellipsis. That differs from a measured 0, which can mean there is nothing to clean.
    if (const auto found = bytes.constFind(category); found != bytes.constEnd())
        row.bytes = *found;
    row.state = viewModel_->rowState(category);
    row.failed = viewModel_->failedRows().contains(category);
    row.timedOut = viewModel_->timedOutRows().contains(category);
    row.refused = viewModel_->refusedRows().contains(category);
    // The next three facts are filled only for the category they belong to. The rules rely on it:
    // rowDetailText looks at the leftovers without asking whether the row is the cache.
    if (category == DiskCategoryID::cache)
        row.cacheLeftovers = viewModel_->cacheLeftovers();
    if (category == DiskCategoryID::orphans)
        row.orphanFormulae = viewModel_->orphanFormulae();
    if (category == DiskCategoryID::apps)
        row.installedCaskCount = installedCaskCount();
    return row;
}

int DiskUsageCardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant DiskUsageCardModel::data(const QModelIndex& index, int role) const
{
    // The maintenance model is held by a QPointer and may be gone while order_ still has rows, so
    // it is tested along with the index.
    if (!viewModel_ || !index.isValid() || index.row() >= order_.size())
        return {};
    const DiskCategoryID category = order_.at(index.row());
    const DiskCategoryStyle style = diskCategoryStyle(category);
    switch (role) {
    case CategoryRole:
        return rawValue(category);
    case LabelRole:
        return diskCategoryLabel(category);
    case ExpandedRole:
        return viewModel_->expandedRows().contains(category);
    case DetailTextRole:
        // The facts are collected afresh for each role, so text, colour and action follow the
        // model's state at the time of reading.
        return rowDetailText(facts(category));
    case DetailColorRole:
        return Appearance::shared().color(rowDetailColor(facts(category)));
    case SizeTextRole:
        return rowSizeText(facts(category));
    case ActionRole:
        return static_cast<int>(rowAction(facts(category)));
    case ButtonTitleRole:
        // An empty title stands for a category that has no clean-up.
        return diskCleanButtonTitle(category).value_or(QString());
    case ButtonAccessibleNameRole:
        return diskCleanButtonAccessibleName(category);
    case ColorRole:
        return Appearance::shared().color(style.color);
    case BarOpacityRole:
        return style.opacity;
    case SwatchOpacityRole:
        return rowSwatchOpacity(facts(category));
    case BarFractionRole:
        // Uses the same total as diskTotalText, so a segment's width is its share of the total in
        // the header.
        return diskBarFraction(category, viewModel_->diskBytes(), viewModel_->reclaimableBytes());
    case BarOffsetRole: {
        // Adds up the rows before this one, so the segments lie end to end in row order. Fractions
        // of 0.5, 0.3 and 0.2 start at 0, 0.5 and 0.8.
        double offset = 0;
        for (qsizetype i = 0; i < index.row(); ++i)
            offset += diskBarFraction(order_.at(i), viewModel_->diskBytes(), viewModel_->reclaimableBytes());
        return offset;
    }
    case InstallersRole: {
        QVariantList installers;
        // Other categories get an empty list, so a delegate can read this role on any row.
        if (category == DiskCategoryID::cache) {
            for (const CachedInstaller& installer : viewModel_->cachedInstallers())
                installers.append(QVariantMap{{QStringLiteral("name"), installer.name},
                                              {QStringLiteral("sizeText"), diskByteCountText(installer.bytes)}});
        }
        return installers;
    }
    case FoldersRole: {
        QVariantList folders;
        const QString home = viewModel_->localHomebrew().fileManager()->homeDirectoryForCurrentUser();
        // Both forms travel together: "path" is what openFolder must get back, while "displayPath"
        // may be shortened with "~" and would match no folder there.
        for (const QString& path : viewModel_->folderURLs(category))
            folders.append(QVariantMap{{QStringLiteral("path"), path},
                                       {QStringLiteral("displayPath"), abbreviatedFolderPath(path, home)}});
        return folders;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DiskUsageCardModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one here breaks them without a compile error.
    return {{CategoryRole, "category"},
            {LabelRole, "label"},
            {ExpandedRole, "expanded"},
            {DetailTextRole, "detailText"},
            {DetailColorRole, "detailColor"},
            {SizeTextRole, "sizeText"},
            {ActionRole, "action"},
            {ButtonTitleRole, "buttonTitle"},
            {ColorRole, "categoryColor"},
            {BarOpacityRole, "barOpacity"},
            {SwatchOpacityRole, "swatchOpacity"},
            {BarFractionRole, "barFraction"},
            {BarOffsetRole, "barOffset"},
            {InstallersRole, "installers"},
            {FoldersRole, "folders"},
            {ButtonAccessibleNameRole, "buttonAccessibleName"}};
}

void DiskUsageCardModel::toggleExpanded(const QString& category)
{
    // A raw name that matches no category is ignored, as is a call without a model.
    if (const std::optional<DiskCategoryID> found = diskCategoryIDFromRaw(category); found && viewModel_)
        viewModel_->toggleExpandedRow(*found);
}

void DiskUsageCardModel::clean(const QString& category)
{
    // The task runs to its end on its own; the button does not wait for it.
    if (const std::optional<DiskCategoryID> found = diskCategoryIDFromRaw(category); found && viewModel_)
        viewModel_->cleanCategory(*found);
}

void DiskUsageCardModel::openFolder(const QString& path)
{
    // Only a folder this card lists, so that nothing else can be handed to the desktop.
    if (!viewModel_)
        return;
    for (DiskCategoryID category : allDiskCategoryIDs) {
        // The text must equal a listed path exactly; the same folder written with a trailing slash
        // does nothing unless it is listed that way. The list is asked for at the time of the
        // click, so a folder that has since moved no longer opens.
        if (viewModel_->folderURLs(category).contains(path)) {
            sharedFolderOpener().openFolder(path);
            return;
        }
    }
}

} // namespace tarnova
