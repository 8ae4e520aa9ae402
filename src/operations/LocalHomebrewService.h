#pragma once

#include "CaskActionPresentation.h"
#include "CaskOperationBackend.h"
#include "HomebrewSettingsApplying.h"
#include "LocalHomebrewDependencies.h"

#include "catalog/Cask.h"
#include "homebrew/CaskOperationStore.h"
#include "homebrew/HomebrewMutationCoordinator.h"
#include "installed/CaskLocalStateResolver.h"
#include "installed/InstallationSnapshot.h"
#include "support/UserDefaults.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// Token to the time the user chose not to adopt that cask's application.
using AdoptIgnoredDates = QMap<QString, QDateTime>;

// The one object through which the application sees and changes the local
// Homebrew installation: the published scan of installed software, the
// settings that shape `brew` command lines, and every cask operation (install,
// update, update all, uninstall, repair, adopt, open, Homebrew update), run
// through the execution chain it builds and owns once. GUI thread only; one
// instance lives as long as the process.
class LocalHomebrewService final : public QObject, public HomebrewSettingsApplying {
    Q_OBJECT
    Q_PROPERTY(tarnova::InstallationSnapshot installationSnapshot READ installationSnapshot
                   NOTIFY installationSnapshotChanged)
    Q_PROPERTY(qint64 catalogStateRevision READ catalogStateRevision NOTIFY catalogStateRevisionChanged)
    Q_PROPERTY(std::optional<QString> brewVersion READ brewVersion NOTIFY brewVersionChanged)
    Q_PROPERTY(bool brewVersionReading READ brewVersionReading NOTIFY brewVersionReadingChanged)
    Q_PROPERTY(std::optional<QString> customBrewPrefix READ customBrewPrefix NOTIFY customBrewPrefixChanged)
    Q_PROPERTY(bool greedyUpdates READ greedyUpdates WRITE setGreedyUpdates NOTIFY greedyUpdatesChanged)
    Q_PROPERTY(bool zapOnUninstall READ zapOnUninstall WRITE setZapOnUninstall NOTIFY zapOnUninstallChanged)
    Q_PROPERTY(tarnova::AdoptIgnoredDates adoptIgnoredDates READ adoptIgnoredDates NOTIFY adoptIgnoredDatesChanged)
public:
    // Reads its four settings from `defaults`; starts no scan and no process.
    explicit LocalHomebrewService(UserDefaults& defaults, LocalHomebrewDependencies dependencies = {},
                                 QObject* parent = nullptr);
    ~LocalHomebrewService() override;

    // --- Observable state -------------------------------------------------

    const InstallationSnapshot& installationSnapshot() const { return installationSnapshot_; }
    // Grows with every published scan and every change of the greedy or
    // adopt-ignore settings; the catalogue projections key their caches on it.
    qint64 catalogStateRevision() const { return catalogStateRevision_; }
    const std::optional<QString>& brewVersion() const { return brewVersion_; }
    // The version of `brew` is still to be read (never read, or cleared to
    // be read again) or being read: while this holds, no version does not
    // mean that there is no `brew`.
    bool brewVersionReading() const { return brewVersionDue_ || brewVersionReads_ > 0; }
    std::optional<QString> customBrewPrefix() const override { return customBrewPrefix_; }
    bool greedyUpdates() const { return greedyUpdates_; }
    bool zapOnUninstall() const { return zapOnUninstall_; }
    const AdoptIgnoredDates& adoptIgnoredDates() const { return adoptIgnoredDates_; }

    // --- Collaborators and bookkeeping --------------------------------------

    CaskOperationStore* operationStore() const { return operationStore_; }
    HomebrewMutationCoordinator* mutationCoordinator() const { return mutationCoordinator_; }
    // The service's store and command executor, as the cask views reach them.
    CaskOperationBackend* operationBackend() const { return operationBackend_; }
    UserDefaults& defaults() const { return defaults_; }
    const std::shared_ptr<const FileManager>& fileManager() const { return fileManager_; }
    const QStringList& applicationDirectories() const { return applicationDirectories_; }
    const HomebrewMutationCoordinator::BrewBinaryProvider& brewBinaryProvider() const { return brewBinaryProvider_; }
    const QHash<QString, QString>& caskDisplayNames() const { return caskDisplayNames_; }
    // Counts catalogue registrations taken in; a scan that a newer one
    // overtook is repeated or dropped.
    quint64 packageCatalogGeneration() const { return packageCatalogGeneration_; }

    // --- Settings -----------------------------------------------------------

    // Every assignment raises the revision; observers of the setting hear only of a change.
    // Writes no user default: the caller does.
    void setGreedyUpdates(bool greedyUpdates);
    // Writes "zapOnUninstall" on every call.
    void setZapOnUninstall(bool zapOnUninstall);
    // Stamps the token with the current time, or forgets it; raises the
    // revision and writes the whole "adoptIgnoredDates" map.
    void setAdoptIgnored(const QString& token, bool ignored);
    QCoro::Task<> setCustomBrewPrefix(std::optional<QString> prefix) override;
    // Forgets the version of `brew`, so the next refresh reads it again.
    void clearBrewVersion();

    // --- Detection, refresh and catalogue registration -----------------------

    InstalledSoftwareScanRequest scanRequest() const;
    // Reads the version of `brew` while none is known, scans everything and publishes the result.
    QCoro::Task<> refresh();
    // Derives what the scans need to know of the catalogue off the GUI thread,
    // takes it in unless a newer registration came meanwhile, and scans the
    // applications again on top of the current snapshot.
    QCoro::Task<> registerCatalog(QList<Cask> casks);

    // --- Local-state queries and opening ----------------------------------

    CaskLocalStateResolver localStateResolver() const;
    QHash<QString, CaskLocalState> localStates(const QList<Cask>& casks) const;
    // The version of the cask's application found outside Homebrew; none when Homebrew installed it.
    std::optional<QString> externalApplicationVersion(const Cask& cask) const;
    std::optional<CaskInstallationDates> installationDates(const QString& token) const;
    // Opens the application, or records that there is none to open, or
    // that nothing on this system could open it.
    void openApplication(const std::optional<QString>& applicationPath, const QString& token);

    // --- Presentation -------------------------------------------------------

    // A cached local state is used as given, however old.
    CaskActionPresentation actionPresentation(const Cask& cask,
                                              const std::optional<CaskLocalState>& cachedLocalState = std::nullopt) const;

    // --- Cask operations ----------------------------------------------------
    // Each runs through the mutation coordinator and fails with the error of
    // a failed run, after the cask's failed state was stored; a refused,
    // cancelled or forgiven run returns normally.

    // Runs `brew update` once under the token's state.
    QCoro::Task<> updateHomebrew(QString token);
    // Refuses (with a failed state, running nothing) a cask whose listed conflict is installed.
    QCoro::Task<> install(Cask cask);
    QCoro::Task<> installCask(QString token);
    // installCask, telling how a run that raised no error ended: only a
    // completed or recovered run installed the cask.
    QCoro::Task<HomebrewMutationOutcome> installCaskReportingOutcome(QString token);
    QCoro::Task<> uninstall(QString token);
    // "uninstall", "--cask", token, then "--force" for a left-over, then "--zap" when chosen.
    QStringList uninstallArguments(const QString& token) const;
    QCoro::Task<> forceUninstall(QString token);
    // Fetch, forced uninstall without autoremove (forgiven when nothing of the
    // cask is left), install.
    QCoro::Task<> repair(QString token, CaskAction action, CaskActionOrigin origin, HomebrewMutationContext context);
    QCoro::Task<> upgrade(QString token, CaskActionOrigin origin);
    // Upgrades the casks one after another; never fails.
    QCoro::Task<> updateAll(QStringList tokens);

    // The hooks every run gets.
    QCoro::Task<> refreshAfterMutation(CaskAction action);
    bool caskroomHoldsApplication(const QString& token) const;
    // Whether a run that exited nonzero after reporting success took effect all the same.
    bool mutationTookEffect(CaskAction action, const QString& token,
                            const std::optional<LocalCaskInstallation>& previousInstallation) const;
    // Stores a failed state for an error raised outside a run.
    void recordFailure(const QString& token, const std::exception& error);

    // --- Adoption -----------------------------------------------------------

    std::optional<CaskAdoptionRequest> adoptionRequest(const Cask& cask, CaskAdoptionIntent intent) const;
    // Checks and asks: leaves the cask awaiting adoption or permission, or failed. Runs nothing.
    QCoro::Task<> beginAdoption(CaskAdoptionRequest request);
    // The user confirmed: scans again and runs the adoption when its plan still holds.
    QCoro::Task<> retryAdoption(CaskAdoptionRequest request);
    // Looks again at every adoption that waits for the App Management permission.
    QCoro::Task<> resumePendingPermissionRequests();
    // False, with the failed state stored, when a conflict or a missing part stands in the way.
    bool adoptionPreflight(const CaskAdoptionRequest& request);
    // The name of a part the adopted application should hold but does not.
    std::optional<QString> missingAdoptionComponent(const Cask& cask) const;
    QCoro::Task<AppManagementPermission::Assessment> assessAdoptionPermission(CaskAdoptionRequest request);
    QCoro::Task<> runAdoption(CaskAdoptionRequest request, std::optional<AppManagementPermission::Evidence> evidence);

    // --- What views call: each drops the operation's error ----------------

    QCoro::Task<> performInstall(Cask cask);
    QCoro::Task<> performUninstall(QString token);
    QCoro::Task<> performForceUninstall(QString token);
    QCoro::Task<> performRepair(QString token);
    QCoro::Task<> performHomebrewUpdate(QString token);
    QCoro::Task<> performUpgrade(QString token);
    QCoro::Task<> performUpdateAll(QStringList tokens);
    QCoro::Task<> performAdoption(Cask cask);
    QCoro::Task<> performAdoptionRetry(CaskAdoptionRequest request);
    QCoro::Task<> performReplacement(Cask cask);

Q_SIGNALS:
    void installationSnapshotChanged();
    void catalogStateRevisionChanged();
    void brewVersionChanged();
    void brewVersionReadingChanged();
    void customBrewPrefixChanged();
    void greedyUpdatesChanged();
    void zapOnUninstallChanged();
    void adoptIgnoredDatesChanged();

private:
    // Records the launcher's refusal as the cask's failure.
    QCoro::Task<> followOpening(QString applicationPath, QString token);
    void raiseCatalogStateRevision();
    void publish(InstallationSnapshot snapshot);
    void setBrewVersion(const std::optional<QString>& version);
    // Changes what brewVersionReading() tells, and says so when it changes.
    void changeBrewVersionReading(const std::function<void()>& change);
    void setCrashReportContext(const InstalledSoftwareScanRequest& request) const;
    std::optional<LocalCaskInstallation> installation(const QString& token) const;
    QString displayName(const QString& token) const;
    std::optional<QString> caskroom() const;

    HomebrewMutationHooks mutationHooks(CaskAction action, const QString& token,
                                        std::optional<LocalCaskInstallation> previousInstallation);
    // Reads the installation for the judge, then runs the request.
    QCoro::Task<HomebrewMutationOutcome> runMutation(HomebrewMutationSequenceRequest request);
    // runMutation for the operations whose callers need no outcome.
    QCoro::Task<> runOperation(HomebrewMutationSequenceRequest request);

    void observeActivation();
    static QCoro::Task<> handleActivation(QPointer<LocalHomebrewService> service);
    static QCoro::Task<> refreshAfterEarlierRuns(QPointer<LocalHomebrewService> service);

    UserDefaults& defaults_;
    std::shared_ptr<const FileManager> fileManager_;
    QStringList applicationDirectories_;
    std::function<QDateTime()> clock_;

    InstallationSnapshot installationSnapshot_ = InstallationSnapshot::empty();
    QList<ApplicationCaskSignature> applicationCaskSignatures_;
    CaskInstallationCatalog installationCatalog_ = CaskInstallationCatalog::empty();
    qint64 catalogStateRevision_ = 0;
    QList<PackageCaskSignature> packageCaskSignatures_;
    quint64 packageCatalogGeneration_ = 0;
    // Counts calls of registerCatalog: a derivation that a newer call overtook is dropped.
    quint64 catalogRegistrationRequests_ = 0;
    AppManagementPermissionProbe permissionProbe_;
    QHash<QString, QString> caskDisplayNames_;

    CaskOperationStore* operationStore_ = nullptr;
    std::shared_ptr<ApplicationLaunching> applicationLauncher_;
    HomebrewMutationCoordinator* mutationCoordinator_ = nullptr;
    CaskOperationBackend* operationBackend_ = nullptr;
    std::shared_ptr<InstalledSoftwareScanning> softwareScanner_;
    HomebrewMutationCoordinator::BrewBinaryProvider brewBinaryProvider_;
    BrewVersionProvider brewVersionProvider_;
    std::shared_ptr<ApplicationActivationNotifying> applicationActivation_;

    std::optional<QString> brewVersion_;
    bool brewVersionDue_ = false;
    int brewVersionReads_ = 0;
    std::optional<QString> customBrewPrefix_;
    bool greedyUpdates_ = false;
    bool zapOnUninstall_ = false;
    AdoptIgnoredDates adoptIgnoredDates_;
};

} // namespace tarnova
