#pragma once

#include "catalog/CategoryService.h"
#include "support/SidebarSelection.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tarnova {

class UserDefaults;

// What a sidebar row shows at its trailing edge.
enum class SidebarTrailing { none, badge, plainCount };

// A badge from 1 up wins; else a plain count from 1 up; else nothing.
SidebarTrailing sidebarTrailing(qint64 badgeCount, std::optional<qint64> plainCount);

// One line of the sidebar: a section caption or a page's row.
struct SidebarEntry {
    enum class Kind { caption, row };

    Kind kind = Kind::row;
    // The caption or the row's title, ready to show.
    QString title;
    QString symbol;
    // The page a row leads to; none for a caption.
    std::optional<SidebarSelection> page;
    qint64 badgeCount = 0;
    std::optional<qint64> plainCount;

    bool operator==(const SidebarEntry&) const = default;
};

// The numbers the rows carry.
struct SidebarCounts {
    qint64 updates = 0;
    qint64 installed = 0;
    qint64 adoptable = 0;
    QHash<QString, qsizetype> categories;

    bool operator==(const SidebarCounts&) const = default;
};

// Every caption and row in display order: DISCOVER with the four discover
// pages, LIBRARY with Installed, Updates and (when offered) Adopt Apps,
// MANAGE with Shelf setup, MAINTENANCE with Health, CATEGORIES with one row
// per category in the order given.
QList<SidebarEntry> sidebarEntries(const SidebarCounts& counts, bool showAdoptApps,
                                   const QList<SortedCategory>& categories);

// The entry that Down (`step` 1) or Up (-1) moves the focus to from the row
// at `from`: the nearest row that way, past the captions; `from` itself at
// either end, and for a `from` outside the entries.
int sidebarRowAfter(const QList<SidebarEntry>& entries, int from, int step);
// The entry to bring into view with the row at `row`: the caption over it
// when the row opens its section, so that the section's name shows too; else the row.
int sidebarEntryToReveal(const QList<SidebarEntry>& entries, int row);

// The page to show once "showAdoptApps" changed: Installed when the Adopt
// Apps page goes away while shown; nothing in every other case.
std::optional<SidebarSelection> pageAfterShowAdoptAppsChange(bool showAdoptApps, const SidebarSelection& selection);

// The sidebar's rows for QML. It reads "showAdoptApps" (default true) from
// the user defaults and follows its changes; pressing a row and the Adopt
// Apps row going away while selected go through `select`.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the main window")
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,
        SymbolRole,
        PageRole,
        SelectedRole,
        BadgeCountRole,
        PlainCountRole,
        TrailingRole,
    };

    static inline const QString showAdoptAppsKey = QStringLiteral("showAdoptApps");

    SidebarModel(UserDefaults& defaults, std::function<void(const SidebarSelection&)> select,
                 QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SidebarEntry>& entries() const { return entries_; }
    bool showAdoptApps() const { return showAdoptApps_; }

    void setSelection(const SidebarSelection& selection);
    void setCounts(const SidebarCounts& counts);
    void setCategories(const QList<SortedCategory>& categories);

    // A row was pressed: its page is selected, also when it already is.
    Q_INVOKABLE void select(const QString& pageId);
    // sidebarRowAfter over the entries shown now.
    Q_INVOKABLE int rowAfter(int from, int step) const { return sidebarRowAfter(entries_, from, step); }
    Q_INVOKABLE int entryToReveal(int row) const { return sidebarEntryToReveal(entries_, row); }

private:
    void rebuild();
    void handleShowAdoptAppsChange();
    static bool readShowAdoptApps(const UserDefaults& defaults);

    UserDefaults& defaults_;
    std::function<void(const SidebarSelection&)> select_;
    SidebarSelection selection_;
    SidebarCounts counts_;
    QList<SortedCategory> categories_;
    bool showAdoptApps_ = true;
    QList<SidebarEntry> entries_;
};

} // namespace tarnova
