#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The top bar's own decisions, made from the values the main window hands
// it: what the Update All pill and the greedy pill say and whether they can
// be pressed, the titles of the three menu pills, the rows of the period
// and window menus, and the one event the bar sends itself.
class TopBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isUpdatingAll READ isUpdatingAll WRITE setIsUpdatingAll NOTIFY changed)
    Q_PROPERTY(bool isUpdatingHomebrew READ isUpdatingHomebrew WRITE setIsUpdatingHomebrew NOTIFY changed)
    Q_PROPERTY(bool greedyUpdates READ greedyUpdates WRITE setGreedyUpdates NOTIFY changed)
    Q_PROPERTY(int updateAllCount READ updateAllCount WRITE setUpdateAllCount NOTIFY changed)
    // A SortOption, an AnalyticsPeriod, a RecentlyAddedWindow (its days).
    Q_PROPERTY(int sortOption READ sortOption WRITE setSortOption NOTIFY changed)
    Q_PROPERTY(int analyticsPeriod READ analyticsPeriod WRITE setAnalyticsPeriod NOTIFY changed)
    Q_PROPERTY(int recentWindow READ recentWindow WRITE setRecentWindow NOTIFY changed)

    Q_PROPERTY(bool updateAllEnabled READ updateAllEnabled NOTIFY changed)
    Q_PROPERTY(QString updateAllTitle READ updateAllTitle NOTIFY changed)
    Q_PROPERTY(QString updateAllHelp READ updateAllHelp NOTIFY changed)
    Q_PROPERTY(QString updateAllMessage READ updateAllMessage NOTIFY changed)
    Q_PROPERTY(QString greedySymbol READ greedySymbol NOTIFY changed)
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)
    Q_PROPERTY(QString periodTitle READ periodTitle NOTIFY changed)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY changed)
    // What a screen reader calls the three menu pills: what each chooses, then the choice.
    Q_PROPERTY(QString sortAccessibleName READ sortAccessibleName NOTIFY changed)
    Q_PROPERTY(QString periodAccessibleName READ periodAccessibleName NOTIFY changed)
    Q_PROPERTY(QString windowAccessibleName READ windowAccessibleName NOTIFY changed)
    // Each row: "value" (the period, or the window's days) and "title".
    Q_PROPERTY(QVariantList periodRows READ periodRows CONSTANT)
    Q_PROPERTY(QVariantList windowRows READ windowRows CONSTANT)
public:
    using QObject::QObject;

    bool isUpdatingAll() const { return isUpdatingAll_; }
    void setIsUpdatingAll(bool value);
    bool isUpdatingHomebrew() const { return isUpdatingHomebrew_; }
    void setIsUpdatingHomebrew(bool value);
    bool greedyUpdates() const { return greedyUpdates_; }
    void setGreedyUpdates(bool value);
    int updateAllCount() const { return updateAllCount_; }
    void setUpdateAllCount(int count);
    int sortOption() const { return sortOption_; }
    void setSortOption(int option);
    int analyticsPeriod() const { return analyticsPeriod_; }
    void setAnalyticsPeriod(int period);
    int recentWindow() const { return recentWindow_; }
    void setRecentWindow(int days);

    // Either run in progress holds Update All back, and with nothing to
    // update there is nothing to ask about.
    bool updateAllEnabled() const { return !isUpdatingAll_ && !isUpdatingHomebrew_ && updateAllCount_ > 0; }
    // "Updating…" while the run goes on, else "Update All".
    QString updateAllTitle() const;
    // Only a Homebrew update explains itself; a running Update All keeps the plain help.
    QString updateAllHelp() const;
    // The confirmation's message, naming how many casks would update.
    QString updateAllMessage() const;
    QString greedySymbol() const;
    QString sortTitle() const;
    QString periodTitle() const;
    QString windowTitle() const;
    QString sortAccessibleName() const;
    QString periodAccessibleName() const;
    QString windowAccessibleName() const;
    static QVariantList periodRows();
    static QVariantList windowRows();

    // A sort row was pressed: another option than the current one is
    // reported as "Filter.sortChanged" first; then the row's option is
    // handed on, also when it is the current one.
    Q_INVOKABLE void chooseSort(int option);

Q_SIGNALS:
    void changed();
    void sortOptionChosen(int option);

private:
    template <typename T>
    void assign(T& field, T value);

    bool isUpdatingAll_ = false;
    bool isUpdatingHomebrew_ = false;
    bool greedyUpdates_ = false;
    int updateAllCount_ = 0;
    int sortOption_ = 0;
    int analyticsPeriod_ = 2;
    int recentWindow_ = 30;
};

} // namespace tarnova
