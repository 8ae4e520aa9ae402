#pragma once

#include "DiskUsageRules.h"

#include "maintenance/MaintenanceViewModel.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The disk usage card of the maintenance page over the maintenance model:
// the header's numbers, and one row per category, the largest first, with
// every text, colour and control already decided (DiskUsageRules). Rows
// keep their place while the order holds and are laid out anew when it
// changes. Reading and writing go through the model; it has no state of its own.
class DiskUsageCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::MaintenanceViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // Until the first scan has finished the card is veiled and cannot be used.
    Q_PROPERTY(bool measuring READ measuring NOTIFY changed)
    Q_PROPERTY(QString reclaimableText READ reclaimableText NOTIFY changed)
    // Empty while nothing reclaimable has been measured.
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
public:
    enum Action { CleanButton, Working, AllClean, Spacer };
    Q_ENUM(Action)

    enum Role {
        CategoryRole = Qt::UserRole + 1,
        LabelRole,
        ExpandedRole,
        DetailTextRole,
        DetailColorRole,
        SizeTextRole,
        ActionRole,
        ButtonTitleRole,
        // The category's colour, and its opacity in the bar and in the swatch.
        ColorRole,
        BarOpacityRole,
        SwatchOpacityRole,
        BarFractionRole,
        // Where the category's segment starts: the fractions of the rows before it.
        BarOffsetRole,
        // The cache's installers: name and size text each.
        InstallersRole,
        // The folders to open: path and the path as shown each.
        FoldersRole,
        // The button's name for screen readers, naming the category.
        ButtonAccessibleNameRole,
    };

    explicit DiskUsageCardModel(QObject* parent = nullptr);

    MaintenanceViewModel* viewModel() const { return viewModel_; }
    void setViewModel(MaintenanceViewModel* viewModel);

    bool measuring() const;
    QString reclaimableText() const;
    QString totalText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What decides the row of a category now.
    DiskRowFacts facts(DiskCategoryID category) const;

    Q_INVOKABLE void toggleExpanded(const QString& category);
    // Starts the category's clean-up; the model decides whether it may run.
    Q_INVOKABLE void clean(const QString& category);
    Q_INVOKABLE void openFolder(const QString& path);

Q_SIGNALS:
    void viewModelChanged();
    void changed();

private:
    void refresh();
    qint64 installedCaskCount() const;

    QPointer<MaintenanceViewModel> viewModel_;
    QList<DiskCategoryID> order_;
};

} // namespace tarnova
