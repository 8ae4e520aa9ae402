/*
 * Offers the landing page's sections as rows, each paired with a child list model for its casks.
 * sections_ and casks_ run in parallel, so one row number indexes both. setSections either updates
 * the child lists in place or resets the model and builds new ones, while column changes and
 * refreshes are passed on to the children.
 */
#include "BrowseSectionListModel.h"

#include <utility>

namespace tarnova {

BrowseSectionListModel::BrowseSectionListModel(CaskListModel::EntryProvider provider, QObject* parent)
    : QAbstractListModel(parent), provider_(std::move(provider))
{
}

int BrowseSectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(sections_.size());
}

QVariant BrowseSectionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= sections_.size())
        return {};
    const BrowseSection& section = sections_.at(index.row());
    switch (role) {
    case TitleRole: return section.title;
    case DestinationRole: return section.destination.id();
    case CasksRole: return QVariant::fromValue(static_cast<QObject*>(casks_.at(index.row())));
    }
    return {};
}

QHash<int, QByteArray> BrowseSectionListModel::roleNames() const
{
    return {{TitleRole, "title"}, {DestinationRole, "destination"}, {CasksRole, "casks"}};
}

void BrowseSectionListModel::setSections(const QList<BrowseSection>& sections)
{
    if (sections == sections_)
        return;
    // Order counts as well: the same two sections swapped are a different list and lead to a
    // reset.
    const bool sameSections = sections.size() == sections_.size()
        && std::equal(sections.cbegin(), sections.cend(), sections_.cbegin(),
                      [](const BrowseSection& a, const BrowseSection& b) { return a.id() == b.id() && a.title == b.title; });
    if (sameSections) {
        // Only the casks moved: each section keeps its place and updates its own rows.
        sections_ = sections;
        // No row signal is needed from this model, since titles and list pointers stay the same;
        // the child lists take the new casks themselves.
        for (qsizetype i = 0; i < sections_.size(); ++i)
            casks_.at(i)->setCasks(sections_.at(i).casks);
        return;
    }
    beginResetModel();
    sections_ = sections;
    // The old lists go only after the views let go of them.
    const QList<CaskListModel*> previous = std::exchange(casks_, {});
    for (const BrowseSection& section : std::as_const(sections_)) {
        auto* model = new CaskListModel(provider_, this);
        // setColumns reaches only the lists that exist when it is called, so a new one must be
        // given the current count here.
        model->setColumns(columns_);
        model->setCasks(section.casks);
        casks_.append(model);
    }
    endResetModel();
    for (CaskListModel* model : previous)
        model->deleteLater();
}

void BrowseSectionListModel::setColumns(int columns)
{
    // Zero or a negative count becomes 1, and the value is kept for lists built later.
    columns_ = std::max(1, columns);
    for (CaskListModel* model : std::as_const(casks_))
        model->setColumns(columns_);
}

void BrowseSectionListModel::refresh()
{
    for (CaskListModel* model : std::as_const(casks_))
        model->refresh();
}

} // namespace tarnova
