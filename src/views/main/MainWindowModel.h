#pragma once

#include "BrowseSectionListModel.h"
#include "CaskListModel.h"
#include "FocusedValues.h"
#include "MainWindowRules.h"
#include "SidebarModel.h"
#include "StatusBarState.h"
#include "ViewMode.h"

#include "catalog_model/CaskCatalogViewModel.h"
#include "catalog_model/SearchDebounceTimer.h"
#include "maintenance/MaintenanceViewModel.h"
#include "maintenance/RelativeDateRefresh.h"
#include "operations/ApplicationActivation.h"
#include "views/cask/CaskInfoRows.h"
#include "views/cask/CaskViewServices.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcoroqmltask.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// The information popover's rows as the catalogue lays them out, for the
// cask views' services.
QList<CaskInfoRowValue> catalogueInfoRows(const CaskInfoInput& input);

// What the main window takes from its surroundings besides the view model.
struct MainWindowDependencies {
    // The wait between the last change of the search text and the search
    // event; none: a timer on the event loop.
    std::shared_ptr<SearchDebounceTimer> searchSignalTimer;
    // Tells when the application becomes active; none: the GUI application's state.
    std::shared_ptr<ApplicationActivationNotifying> activation;
    // Where the window publishes its view mode and sidebar for the menu
    // commands while it is the focused one; none: nowhere.
    FocusedValues* focusedValues = nullptr;
    // What the cards and rows act through (operations, icons, alerts); the
    // window hands it the catalogue's information rows. None: the cards of
    // this window have no services (only a test of the window's state does without).
    CaskViewServices* caskViews = nullptr;
    // The maintenance page's model; its summary line is the utility bar's
    // on that page. None: the window shows no maintenance page.
    MaintenanceViewModel* maintenance = nullptr;
    // Why the settings cannot be saved, for the status bar. None: never told.
    SettingsSaveNotice* settingsSaveNotice = nullptr;
};

// The state and behaviour of the main window (its root view ContentView):
// the window's own stored values (view mode, search focus, sidebar, results
// header, detail width), everything derived from the catalogue view model
// and the services for the bars and pages, and what the window does when it
// appears, when the application becomes active, when the page, the view
// mode or the search text changes, and when the user acts on the bars and
// pages. GUI thread only; it lives as long as the window.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")

    // --- The window's own state
    // "grid" or "list"; kept in the user default "viewMode".
    Q_PROPERTY(QString viewMode READ viewModeRawValue WRITE setViewModeRawValue NOTIFY viewModeChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY sidebarVisibilityChanged)
    Q_PROPERTY(bool showsResultsHeader READ showsResultsHeader NOTIFY showsResultsHeaderChanged)
    Q_PROPERTY(qreal detailWidth READ detailWidth WRITE setDetailWidth NOTIFY detailWidthChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)

    // --- The page and its bars
    // The page's identifier, as SidebarSelection::id writes it. Told only
    // once the lists hold the new page, so that a view going back to its top
    // on a page change does so over the new page's content.
    Q_PROPERTY(QString selectedPage READ selectedPage NOTIFY selectedPageChanged)
    // What the page's list shows: the page and the search applied to it.
    // Told once the lists hold it, so that a list given new results goes
    // back to its top over them, as it does for a new page.
    Q_PROPERTY(QString listSubject READ listSubject NOTIFY listSubjectChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageStateChanged)
    Q_PROPERTY(bool isUtilityPage READ isUtilityPage NOTIFY pageStateChanged)
    Q_PROPERTY(bool isBrowseLanding READ isBrowseLanding NOTIFY pageStateChanged)
    Q_PROPERTY(bool isAdoptPage READ isAdoptPage NOTIFY pageStateChanged)
    Q_PROPERTY(QString utilitySummary READ utilitySummary NOTIFY utilitySummaryChanged)
    Q_PROPERTY(DetailContentKind detailContent READ detailContentKind NOTIFY pageStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY pageStateChanged)
    Q_PROPERTY(QString errorHeadline READ errorHeadline NOTIFY pageStateChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY detailWidthChanged)
    Q_PROPERTY(qreal topBarMaximumWidth READ topBarMaximumWidth NOTIFY pageStateChanged)
    Q_PROPERTY(qreal topBarPadding READ topBarPadding NOTIFY pageStateChanged)
    Q_PROPERTY(int gridColumns READ gridColumns NOTIFY detailWidthChanged)
    Q_PROPERTY(qreal cardWidth READ cardWidth NOTIFY detailWidthChanged)

    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filteredCountChanged)
    // What a list page with no cask says, and why; both empty otherwise.
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY emptyPageChanged)
    Q_PROPERTY(QString emptyReason READ emptyReason NOTIFY emptyPageChanged)
    Q_PROPERTY(int sortOption READ sortOption WRITE setSortOption NOTIFY pageStateChanged)
    // Each row: "value" (a SortOption) and "title".
    Q_PROPERTY(QVariantList sortRows READ sortRows NOTIFY pageStateChanged)
    Q_PROPERTY(bool showsSort READ showsSort NOTIFY pageStateChanged)
    Q_PROPERTY(bool showsPeriodMenu READ showsPeriodMenu NOTIFY pageStateChanged)
    Q_PROPERTY(int analyticsPeriod READ analyticsPeriod NOTIFY pageStateChanged)
    Q_PROPERTY(bool showsWindowMenu READ showsWindowMenu NOTIFY pageStateChanged)
    // The window's number of days.
    Q_PROPERTY(int recentlyAddedWindow READ recentlyAddedWindow NOTIFY pageStateChanged)
    Q_PROPERTY(bool offersUpdateAll READ offersUpdateAll NOTIFY offersUpdateAllChanged)
    Q_PROPERTY(int updateAllCount READ updateAllCount NOTIFY libraryStateChanged)
    Q_PROPERTY(bool isUpdatingAll READ isUpdatingAll NOTIFY operationsChanged)
    Q_PROPERTY(bool isUpdatingHomebrew READ isUpdatingHomebrew NOTIFY operationsChanged)
    Q_PROPERTY(bool offersGreedy READ offersGreedy NOTIFY pageStateChanged)
    Q_PROPERTY(bool greedyUpdates READ greedyUpdates NOTIFY libraryStateChanged)

    // --- The parts
    Q_PROPERTY(tarnova::SidebarModel* sidebar READ sidebar CONSTANT)
    Q_PROPERTY(tarnova::StatusBarState* statusBar READ statusBar CONSTANT)
    Q_PROPERTY(tarnova::CaskListModel* revealedCasks READ revealedCasks CONSTANT)
    Q_PROPERTY(tarnova::BrowseSectionListModel* browseSections READ browseSections CONSTANT)
    // The house pick's entry (see caskEntry); empty when there is none.
    Q_PROPERTY(QVariantMap housePick READ housePick NOTIFY housePickChanged)
    // The house pick alone, for its row in list mode; empty when there is none.
    Q_PROPERTY(tarnova::CaskListModel* housePickEntries READ housePickEntries CONSTANT)
    Q_PROPERTY(bool showsRevealSentinel READ showsRevealSentinel NOTIFY revealStateChanged)
    Q_PROPERTY(tarnova::CaskViewServices* caskViews READ caskViews CONSTANT)
    // What the utility pages are made over.
    Q_PROPERTY(tarnova::CaskCatalogViewModel* catalogViewModel READ catalogViewModel CONSTANT)
    Q_PROPERTY(tarnova::MaintenanceViewModel* maintenance READ maintenance CONSTANT)
    Q_PROPERTY(int pendingTasks READ pendingTasks NOTIFY pendingTasksChanged)

public:
    // What the detail column shows under its bars.
    enum DetailContentKind { Maintenance, ShelfSetup, Loading, Error, Catalog };
    Q_ENUM(DetailContentKind)

    static inline const QString viewModeKey = QStringLiteral("viewMode");
    static constexpr std::chrono::milliseconds searchSignalDelay{2000};
    static constexpr double staleCatalogueAge = 3600;

    // `defaultViewMode` holds until the user default "viewMode" holds a view mode.
    MainWindowModel(CaskCatalogViewModel& catalog, ViewMode defaultViewMode = ViewMode::grid,
                    MainWindowDependencies dependencies = {}, QObject* parent = nullptr);
    ~MainWindowModel() override;

    CaskCatalogViewModel& catalog() const { return catalog_; }

    // --- Stored state ---------------------------------------------------------

    ViewMode viewMode() const { return viewMode_; }
    // Writes the user default; the window follows it from there.
    void setViewMode(ViewMode mode);
    QString viewModeRawValue() const { return rawValue(viewMode_); }
    void setViewModeRawValue(const QString& raw);
    bool searchFocused() const { return searchFocused_; }
    void setSearchFocused(bool focused);
    SidebarVisibility sidebarVisibility() const { return sidebarVisibility_; }
    void setSidebarVisibility(SidebarVisibility visibility);
    bool sidebarVisible() const { return sidebarVisibility_ != SidebarVisibility::detailOnly; }
    void setSidebarVisible(bool visible);
    bool showsResultsHeader() const { return showsResultsHeader_; }
    qreal detailWidth() const { return detailWidth_; }
    void setDetailWidth(qreal width);
    bool windowActive() const { return windowActive_; }
    // The window became or stopped being the focused one: the focused values follow.
    void setWindowActive(bool active);

    // --- Derived values -----------------------------------------------------

    SidebarSelection page() const { return catalog_.selectedSidebar(); }
    EmptyPageText emptyPage() const;
    QString selectedPage() const { return page().id(); }
    QString listSubject() const { return listSubject_; }
    QString pageTitle() const;
    bool isUtilityPage() const;
    bool isBrowseLanding() const;
    bool isAdoptPage() const;
    // The maintenance summary or the number of ignored apps; empty elsewhere.
    QString utilitySummary() const;
    DetailContent detailContent() const;
    DetailContentKind detailContentKind() const { return static_cast<DetailContentKind>(detailContent()); }
    QString errorMessage() const { return catalog_.errorMessage().value_or(QString()); }
    // What the failure means and what to do, above the error's own words.
    QString errorHeadline() const { return catalog_.errorHeadline(); }
    qreal contentWidth() const { return catalogContentWidth(detailWidth_); }
    TopBarFrame topBarFrame() const;
    qreal topBarMaximumWidth() const { return topBarFrame().maximumWidth; }
    qreal topBarPadding() const { return topBarFrame().horizontalPadding; }
    CardGridColumns cardColumns() const { return cardGridColumns(contentWidth()); }
    int gridColumns() const { return cardColumns().count; }
    qreal cardWidth() const { return cardColumns().width; }
    // The first cask of the Browse page's list on the landing page; none elsewhere.
    std::optional<Cask> housePickCask() const;
    QVariantMap housePick() const;
    QList<SortOption> sortOptionList() const { return sortOptions(page()); }

    QString searchText() const { return catalog_.searchText(); }
    void setSearchText(const QString& text) { catalog_.setSearchText(text); }
    int filteredCount() const { return filteredCount_; }
    QString emptyHeadline() const;
    QString emptyReason() const;
    int sortOption() const { return static_cast<int>(catalog_.sortOption()); }
    void setSortOption(int option);
    QVariantList sortRows() const;
    bool showsSort() const;
    bool showsPeriodMenu() const;
    int analyticsPeriod() const { return static_cast<int>(catalog_.analyticsPeriod()); }
    bool showsWindowMenu() const;
    int recentlyAddedWindow() const { return static_cast<int>(rawValue(catalog_.recentlyAddedWindow())); }
    // The Updates page while something can be updated: follows the page as well as the library.
    bool offersUpdateAll() const { return offersUpdateAll_; }
    int updateAllCount() const { return static_cast<int>(updatableTokens().size()); }
    bool isUpdatingAll() const;
    bool isUpdatingHomebrew() const;
    bool offersGreedy() const;
    bool greedyUpdates() const;

    SidebarModel* sidebar() const { return sidebar_; }
    StatusBarState* statusBar() const { return statusBar_; }
    CaskListModel* revealedCasks() const { return revealedCasks_; }
    BrowseSectionListModel* browseSections() const { return browseSections_; }
    CaskListModel* housePickEntries() const { return housePickEntries_; }
    bool showsRevealSentinel() const;
    CaskViewServices* caskViews() const { return caskViews_; }
    CaskCatalogViewModel* catalogViewModel() const { return &catalog_; }
    MaintenanceViewModel* maintenance() const { return maintenance_; }

    // What a card or row of a list shows of a cask.
    CaskEntry listEntry(const Cask& cask) const;
    // The same for the hero card, as caskEntryMap lays it out.
    QVariantMap caskEntry(const Cask& cask) const;

    // --- Behaviour ------------------------------------------------------------

    // The window's start: loads the catalogue.
    Q_INVOKABLE QCoro::QmlTask startLoad();
    // Each time the window shows: the search field never opens focused.
    Q_INVOKABLE void handleAppear();
    // Reloads a catalogue loaded at least an hour ago.
    QCoro::Task<> handleActivation();

    // --- What the bars and pages do -----------------------------------------

    // A page chosen in the sidebar, by its identifier.
    Q_INVOKABLE void selectPage(const QString& pageId);
    void selectPage(const SidebarSelection& page) { catalog_.setSelectedSidebar(page); }
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void selectAnalyticsPeriod(int period);
    // The window's number of days.
    Q_INVOKABLE void selectRecentlyAddedWindow(int days);
    Q_INVOKABLE void updateAll();
    Q_INVOKABLE void toggleGreedyUpdates(bool enabled);
    Q_INVOKABLE void revealMore();
    // Reveals the rest of the page's casks, for a key that goes to its end.
    Q_INVOKABLE void revealAll();
    Q_INVOKABLE void selectCategory(const QString& categoryId);
    // "View All" of the browse section at `index`.
    Q_INVOKABLE void viewAll(int index);
    Q_INVOKABLE QCoro::QmlTask retryCatalogFetch();

    // The same three as the pages ask for them: each takes effect a turn of
    // the event loop later, as the page it changes takes away the view that
    // asked, which must not go in the middle of its own click.
    Q_INVOKABLE void openCategory(const QString& categoryId);
    Q_INVOKABLE void openSection(int index);
    Q_INVOKABLE void retry();

    // The casks Update All would update, in the library's order.
    QStringList updatableTokens() const;

    // How many of the tasks the window started (its start, a refresh, a
    // period, a retry, Update All) have not ended yet. The window keeps no
    // handle on them; it only counts, so that whoever takes the services
    // down can wait for them first.
    int pendingTasks() const { return pendingTasks_; }

Q_SIGNALS:
    void pendingTasksChanged();
    void viewModeChanged();
    void searchFocusedChanged();
    void sidebarVisibilityChanged();
    void showsResultsHeaderChanged();
    void detailWidthChanged();
    void windowActiveChanged();
    void pageStateChanged();
    void selectedPageChanged();
    void listSubjectChanged();
    // Also on every page change; the maintenance summary changes on its own
    // while the page is built, and must not rebuild the page.
    void utilitySummaryChanged();
    void searchTextChanged();
    void filteredCountChanged();
    void emptyPageChanged();
    void libraryStateChanged();
    void offersUpdateAllChanged();
    void operationsChanged();
    void housePickChanged();
    void revealStateChanged();

private:
    void observeCatalog();
    void handleSidebarChange(const SidebarSelection& page);
    void handleViewModeChange(ViewMode mode);
    void handleSearchTextChange(const QString& text);
    void setShowsResultsHeader(bool shows);
    // The mode the user default holds, else the creator's default. The
    // window starts in it without an event: only a change is reported.
    ViewMode storedViewMode() const;
    // Follows a change of the user default.
    void readStoredViewMode();
    void updateLayout();
    void updateLists();
    void updateLibrary();
    // The house pick and its entry, which counts and local states move too.
    void updateHousePick();
    void updateUpdateAllOffer();
    void updateStatusBar();
    // Ages the maintenance summary's "checked ... ago" while its page shows.
    void followCheckedDate();
    void publishFocusedValues();
    // Runs a task the window starts and drops, counted in pendingTasks.
    QCoro::Task<> track(QCoro::Task<> task);
    static QCoro::Task<> counted(QPointer<MainWindowModel> self, QCoro::Task<> task);

    CaskCatalogViewModel& catalog_;
    ViewMode defaultViewMode_;
    std::shared_ptr<SearchDebounceTimer> searchSignalTimer_;
    std::shared_ptr<ApplicationActivationNotifying> activation_;
    QPointer<FocusedValues> focusedValues_;
    QPointer<CaskViewServices> caskViews_;
    QPointer<MaintenanceViewModel> maintenance_;
    RelativeDateRefresh* checkedDateRefresh_ = nullptr;

    ViewMode viewMode_ = ViewMode::grid;
    bool searchFocused_ = false;
    SidebarVisibility sidebarVisibility_ = SidebarVisibility::all;
    bool showsResultsHeader_ = false;
    qreal detailWidth_ = initialDetailWidth;
    bool windowActive_ = false;
    int filteredCount_ = 0;
    QString listSubject_;
    bool offersUpdateAll_ = false;
    int pendingTasks_ = 0;

    SidebarModel* sidebar_ = nullptr;
    StatusBarState* statusBar_ = nullptr;
    CaskListModel* revealedCasks_ = nullptr;
    BrowseSectionListModel* browseSections_ = nullptr;
    CaskListModel* housePickEntries_ = nullptr;
};

} // namespace tarnova
