#pragma once

#include "CaskListModel.h"

#include "catalog_model/CatalogProjectionCache.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The sections of the browse landing page for QML, each with its casks as
// a CaskListModel laid out in the same columns as the page.
class BrowseSectionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the main window")
public:
    enum Role { TitleRole = Qt::UserRole + 1, DestinationRole, CasksRole };

    explicit BrowseSectionListModel(CaskListModel::EntryProvider provider, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BrowseSection>& sections() const { return sections_; }
    void setSections(const QList<BrowseSection>& sections);
    void setColumns(int columns);
    // What the entries show moved: every section's rows are read again.
    void refresh();

private:
    CaskListModel::EntryProvider provider_;
    QList<BrowseSection> sections_;
    // Owned as children, so that no view can take them over.
    QList<CaskListModel*> casks_;
    int columns_ = 1;
};

} // namespace tarnova
