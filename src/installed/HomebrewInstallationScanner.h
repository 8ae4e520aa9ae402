#pragma once

#include "ApplicationDiscovery.h"
#include "ApplicationOwnershipResolver.h"
#include "FileManager.h"
#include "InstallationIndexBuilder.h"
#include "InstallationSnapshot.h"
#include "PackageReceiptResolver.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tarnova {

// Starts a thread that runs the work; throws (std::system_error) when the
// system will not start one, as at a limit on processes or memory.
using ThreadStarting = std::function<std::thread(std::function<void()>)>;
// The system's own thread start.
std::thread startSystemThread(std::function<void()> work);

// Scans this machine into an installation snapshot. Neither scan fails: what
// cannot be read contributes nothing.
class InstalledSoftwareScanning {
public:
    virtual ~InstalledSoftwareScanning() = default;
    // The full scan: Caskroom, applications, package receipts, command-line
    // tools, ownership, index and dates.
    virtual QCoro::Task<InstallationSnapshot> scan(InstalledSoftwareScanRequest request) = 0;
    // Applications and package receipts again; the Caskroom result, the tools
    // and the scan time stay those of the previous snapshot.
    virtual QCoro::Task<InstallationSnapshot> rescanApplications(InstalledSoftwareScanRequest request,
                                                                 InstallationSnapshot previous) = 0;
};

// What the scans read besides the request; this machine unless a test or a
// benchmark points them elsewhere.
struct InstallationScanEnvironment {
    std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager();
    // Folders searched for command-line tools installed by other means;
    // absent means Homebrew's "bin", "~/.local/bin" and "~/bin" at each scan.
    std::optional<QStringList> toolSearchDirectories;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // Starts the helper threads of the Caskroom walk.
    ThreadStarting startThread = startSystemThread;
};

// The live scanner. Both scans do their work on the pool of tool runs
// (toolRunPool()), never on the calling thread; every tool run happens there.
class HomebrewInstallationScanner final : public InstalledSoftwareScanning {
public:
    explicit HomebrewInstallationScanner(PackageReceiptResolver packageReceiptResolver = PackageReceiptResolver(),
                                         InstallationScanEnvironment environment = InstallationScanEnvironment());

    QCoro::Task<InstallationSnapshot> scan(InstalledSoftwareScanRequest request) override;
    QCoro::Task<InstallationSnapshot> rescanApplications(InstalledSoftwareScanRequest request,
                                                         InstallationSnapshot previous) override;

    // The bodies of the two scans, run on the calling thread (which they block).
    InstallationSnapshot scanInstallations(const InstalledSoftwareScanRequest& request) const;
    InstallationSnapshot rescanApplicationsNow(const InstalledSoftwareScanRequest& request,
                                               const InstallationSnapshot& previous) const;

    // Token to installation for every usable token folder of the Caskroom.
    // A large Caskroom is walked over a few threads; those the system will
    // not start leave their share to the others, down to the calling thread.
    static QHash<QString, LocalCaskInstallation> scanCaskroom(const QString& caskroomPath,
                                                              const FileManager& fileManager,
                                                              const QStringList& applicationDirectories,
                                                              const ThreadStarting& startThread = startSystemThread);
    // One token folder: nothing without a version folder. A folder without
    // receipt, without its cask definition, or none of whose recorded
    // applications exists is a left-over ("zombie").
    static std::optional<LocalCaskInstallation> caskInstallation(const QString& tokenFolder,
                                                                 const FileManager& fileManager,
                                                                 const QStringList& applicationDirectories);
    // The version folder modified last; on equal dates the first by name.
    static std::optional<QString> installedVersionDirectory(const QString& tokenFolder, const FileManager& fileManager);
    // Homebrew kept the cask's definition in the newest metadata folder.
    static bool hasCaskDefinition(const QString& tokenFolder, const FileManager& fileManager);
    // File name to path of each non-empty executable in the folders that is
    // neither inside an application bundle nor in Homebrew's Cellar; the
    // first folder holding a name wins.
    static QHash<QString, QString> scanExternalBinaries(const FileManager& fileManager, const QStringList& folders);
    static QHash<QString, QList<DetectedApplication>>
    applicationsByBundleName(const QList<DetectedApplication>& detectedApplications);

private:
    InstallationSnapshot assemble(const InstalledSoftwareScanRequest& request,
                                  QList<DetectedApplication> detectedApplications,
                                  QHash<QString, LocalCaskInstallation> installedCasks,
                                  QHash<QString, QString> externalBinaryPaths) const;
    InstallationSnapshot scanInstallations(const InstalledSoftwareScanRequest& request,
                                           const QStringList& toolSearchDirectories) const;
    QStringList toolSearchDirectories() const;

    ApplicationDiscovery applicationDiscovery_;
    ApplicationOwnershipResolver applicationOwnershipResolver_;
    InstallationIndexBuilder installationIndexBuilder_;
    PackageReceiptResolver packageReceiptResolver_;
    InstallationScanEnvironment environment_;
};

// Some version folder of the cask in the Caskroom holds a real application
// bundle (a folder named with the extension "app", not a symbolic link).
bool caskroomHoldsApplicationBundle(const QString& caskroomPath, const QString& token,
                                    const FileManager& fileManager = FileManager::defaultManager());

} // namespace tarnova
