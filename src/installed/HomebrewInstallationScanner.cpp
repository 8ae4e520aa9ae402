#include "HomebrewInstallationScanner.h"

#include "DirectoryListing.h"
#include "HomebrewLocator.h"
#include "InstallReceipt.h"
#include "ToolRunner.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace tarnova {
namespace {

std::optional<InstallReceipt> readInstallReceipt(const QString& path)
{
    const std::optional<QByteArray> bytes = detail::readRegularFile(path, InstallReceipt::maxFileBytes);
    if (!bytes)
        return std::nullopt;
    try {
        return InstallReceipt::fromData(*bytes);
    } catch (...) {
        // An unreadable receipt counts as none.
        return std::nullopt;
    }
}

std::optional<QString> resolvedPath(const QString& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
}

} // namespace

HomebrewInstallationScanner::HomebrewInstallationScanner(PackageReceiptResolver packageReceiptResolver,
                                                         InstallationScanEnvironment environment)
    : packageReceiptResolver_(std::move(packageReceiptResolver)), environment_(std::move(environment))
{
    if (!environment_.fileManager)
        environment_.fileManager = FileManager::sharedDefaultManager();
    if (!environment_.clock)
        environment_.clock = [] { return QDateTime::currentDateTimeUtc(); };
}

QCoro::Task<InstallationSnapshot> HomebrewInstallationScanner::scan(InstalledSoftwareScanRequest request)
{
    // The tool folders come from the user defaults, read here on the caller's
    // thread; the work itself gets a copy of this scanner, so it needs nothing
    // of the caller once started. Scans wait on the receipt tool, so they run
    // with the other tool runs.
    QFuture<InstallationSnapshot> work = QtConcurrent::run(
        toolRunPool(), [scanner = *this, request = std::move(request), folders = toolSearchDirectories()] {
            return scanner.scanInstallations(request, folders);
        });
    InstallationSnapshot snapshot = co_await work;
    co_return snapshot;
}

QCoro::Task<InstallationSnapshot> HomebrewInstallationScanner::rescanApplications(InstalledSoftwareScanRequest request,
                                                                                InstallationSnapshot previous)
{
    QFuture<InstallationSnapshot> work = QtConcurrent::run(
        toolRunPool(), [scanner = *this, request = std::move(request), previous = std::move(previous)] {
            return scanner.rescanApplicationsNow(request, previous);
        });
    InstallationSnapshot snapshot = co_await work;
    co_return snapshot;
}

QStringList HomebrewInstallationScanner::toolSearchDirectories() const
{
    if (environment_.toolSearchDirectories)
        return *environment_.toolSearchDirectories;
    return externalToolSearchDirectories(*environment_.fileManager);
}

InstallationSnapshot HomebrewInstallationScanner::scanInstallations(const InstalledSoftwareScanRequest& request) const
{
    return scanInstallations(request, toolSearchDirectories());
}

InstallationSnapshot HomebrewInstallationScanner::scanInstallations(const InstalledSoftwareScanRequest& request,
                                                                    const QStringList& toolFolders) const
{
    const FileManager& fileManager = *environment_.fileManager;
    QList<DetectedApplication> detected = applicationDiscovery_.scan(fileManager, request.applicationDirectories);
    QHash<QString, LocalCaskInstallation> installedCasks;
    if (request.caskroomURL)
        installedCasks = scanCaskroom(*request.caskroomURL, fileManager, request.applicationDirectories);
    QHash<QString, QString> binaries = scanExternalBinaries(fileManager, toolFolders);

    InstallationSnapshot snapshot =
        assemble(request, std::move(detected), std::move(installedCasks), std::move(binaries));
    snapshot.scannedAt = environment_.clock();
    return snapshot;
}

InstallationSnapshot HomebrewInstallationScanner::rescanApplicationsNow(const InstalledSoftwareScanRequest& request,
                                                                        const InstallationSnapshot& previous) const
{
    InstallationSnapshot snapshot =
        assemble(request, applicationDiscovery_.scan(*environment_.fileManager, request.applicationDirectories),
                 previous.installedCasks, previous.externalBinaryPaths);
    snapshot.scannedAt = previous.scannedAt ? previous.scannedAt : environment_.clock();
    return snapshot;
}

InstallationSnapshot HomebrewInstallationScanner::assemble(const InstalledSoftwareScanRequest& request,
                                                           QList<DetectedApplication> detected,
                                                           QHash<QString, LocalCaskInstallation> installedCasks,
                                                           QHash<QString, QString> externalBinaryPaths) const
{
    InstallationSnapshot snapshot;
    const QList<QString> installedTokens = installedCasks.keys();
    snapshot.externalPackageInstallations = packageReceiptResolver_.externalPackageInstallations(
        request.packageSignatures, nonMacAppStoreAppNames(detected),
        QSet<QString>(installedTokens.begin(), installedTokens.end()));

    ApplicationInstallationSnapshot& applications = snapshot.applications;
    applications.externalApplicationOwners =
        applicationOwnershipResolver_.externalApplicationOwners(request.applicationSignatures, detected, installedCasks);

    const InstallationIndexBuilder& builder = installationIndexBuilder_;
    CaskInstallationIndex& index = snapshot.installationIndex;
    InstallationIndexBuilder::ApplicationTokenSets tokenSets = builder.applicationTokenSets(
        request.catalog.applicationSignatures, detected, installedCasks, snapshot.externalPackageInstallations);
    index.catalogTokens = request.catalog.tokens;
    index.launchableHomebrewTokens = std::move(tokenSets.launchableHomebrewTokens);
    index.verifiedZombieTokens = std::move(tokenSets.verifiedZombieTokens);
    index.macAppStoreApplications =
        builder.macAppStoreApplications(request.catalog.macAppStoreSignatures, detected, installedCasks);
    index.externalCLIPaths =
        builder.externalCLIPaths(request.catalog.binarySignatures, externalBinaryPaths, installedCasks);
    snapshot.installationDatesByToken =
        builder.installationDates(installedCasks, applications.externalApplicationOwners,
                                  index.macAppStoreApplications, snapshot.externalPackageInstallations, detected);
    applications.externalPackageApplicationOwners =
        builder.externalPackageApplicationOwners(snapshot.externalPackageInstallations, detected);

    applications.externalAppNames = externalAppNames(detected);
    applications.macAppStoreAppNames = macAppStoreAppNames(detected);
    applications.macAppStoreBundleIdentifiers = macAppStoreBundleIdentifiers(detected);
    applications.detectedApplicationsByBundleName = applicationsByBundleName(detected);
    applications.detectedApplications = std::move(detected);

    snapshot.installedCasks = std::move(installedCasks);
    snapshot.externalBinaryPaths = std::move(externalBinaryPaths);
    return snapshot;
}

QHash<QString, LocalCaskInstallation> HomebrewInstallationScanner::scanCaskroom(const QString& caskroomPath,
                                                                                const FileManager& fileManager,
                                                                                const QStringList& applicationDirectories)
{
    QHash<QString, LocalCaskInstallation> installations;
    const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(caskroomPath);
    if (!entries)
        return installations;
    for (const detail::DirectoryEntry& entry : *entries)
        if (std::optional<LocalCaskInstallation> installation =
                caskInstallation(entry.path, fileManager, applicationDirectories))
            installations.insert(installation->token, *std::move(installation));
    return installations;
}

std::optional<QString> HomebrewInstallationScanner::installedVersionDirectory(const QString& tokenFolder,
                                                                              const FileManager& fileManager)
{
    if (!fileManager.directoryExists(tokenFolder))
        return std::nullopt;
    const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(tokenFolder);
    if (!entries)
        return std::nullopt;
    std::optional<QString> latest;
    qint64 latestStamp = std::numeric_limits<qint64>::min();
    for (const detail::DirectoryEntry& entry : *entries) {
        if (!entry.isDirectory)
            continue;
        const std::optional<FileDates> dates = fileManager.fileDates(entry.path);
        const qint64 stamp = dates && dates->contentModificationDate
            ? dates->contentModificationDate->toMSecsSinceEpoch()
            : std::numeric_limits<qint64>::min();
        if (!latest || stamp > latestStamp) {
            latest = entry.path;
            latestStamp = stamp;
        }
    }
    return latest;
}

bool HomebrewInstallationScanner::hasCaskDefinition(const QString& tokenFolder, const FileManager& fileManager)
{
    const std::optional<QList<detail::DirectoryEntry>> metadata =
        detail::listDirectory(detail::appendingPathComponent(tokenFolder, u".metadata"));
    if (!metadata)
        return false;
    // The newest metadata folder by name (Homebrew names them by version and
    // time), over every version's folders together.
    std::optional<detail::DirectoryEntry> newest;
    for (const detail::DirectoryEntry& version : *metadata) {
        const std::optional<QList<detail::DirectoryEntry>> stamps = detail::listDirectory(version.path);
        if (!stamps)
            continue;
        for (const detail::DirectoryEntry& stamp : *stamps)
            if (!newest || stamp.name > newest->name)
                newest = stamp;
    }
    if (!newest)
        return false;
    const QString definition = newest->path + QLatin1String("/Casks/") + detail::lastPathComponent(tokenFolder);
    return fileManager.fileExists(definition + QLatin1String(".rb"))
        || fileManager.fileExists(definition + QLatin1String(".json"));
}

std::optional<LocalCaskInstallation>
HomebrewInstallationScanner::caskInstallation(const QString& tokenFolder, const FileManager& fileManager,
                                              const QStringList& applicationDirectories)
{
    const std::optional<QString> versionFolder = installedVersionDirectory(tokenFolder, fileManager);
    if (!versionFolder)
        return std::nullopt;

    const QString receiptPath = tokenFolder + QLatin1String("/.metadata/INSTALL_RECEIPT.json");
    std::optional<InstallReceipt> receipt;
    bool isZombie = true;
    if (fileManager.fileExists(receiptPath)) {
        receipt = readInstallReceipt(receiptPath);
        if (hasCaskDefinition(tokenFolder, fileManager)) {
            if (!receipt || receipt->appBundleNames.isEmpty()) {
                isZombie = false;
            } else {
                const QStringList folders = QStringList(applicationDirectories) << *versionFolder;
                for (const QString& name : receipt->appBundleNames) {
                    for (const QString& folder : folders) {
                        // The same refusal of names that climb out as the lookup's.
                        const std::optional<QString> path = detail::pathInside(folder, name);
                        if (path && fileManager.fileExists(*path)) {
                            isZombie = false;
                            break;
                        }
                    }
                    if (!isZombie)
                        break;
                }
            }
        }
    }

    const std::optional<FileDates> tokenDates = fileManager.fileDates(tokenFolder);
    const std::optional<FileDates> versionDates = fileManager.fileDates(*versionFolder);
    const std::optional<QDateTime> created = tokenDates ? tokenDates->creationDate : std::nullopt;
    const std::optional<QDateTime> modified = versionDates ? versionDates->contentModificationDate : std::nullopt;
    const std::optional<QDateTime> receiptTime = receipt ? receipt->lastUpdatedAt : std::nullopt;

    LocalCaskInstallation installation;
    installation.token = detail::lastPathComponent(tokenFolder);
    installation.installedVersion = detail::lastPathComponent(*versionFolder);
    installation.installedAt = created ? created : receiptTime ? receiptTime : modified;
    installation.lastUpdatedAt = receiptTime ? receiptTime : modified;
    if (receipt)
        installation.appBundleNames = receipt->appBundleNames;
    installation.isZombie = isZombie;
    return installation;
}

QHash<QString, QString> HomebrewInstallationScanner::scanExternalBinaries(const FileManager& fileManager,
                                                                          const QStringList& folders)
{
    QHash<QString, QString> tools;
    for (const QString& folder : folders) {
        const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(folder);
        if (!entries)
            continue;
        for (const detail::DirectoryEntry& entry : *entries) {
            if (tools.contains(entry.name) || !fileManager.isExecutableFile(entry.path))
                continue;
            struct stat info;
            if (::stat(QFile::encodeName(entry.path).constData(), &info) != 0 || S_ISDIR(info.st_mode)
                || info.st_size < 1)
                continue;
            const std::optional<QString> target = resolvedPath(entry.path);
            if (!target || target->contains(QLatin1String(".app/")) || target->contains(QLatin1String("/Cellar/")))
                continue;
            tools.insert(entry.name, entry.path);
        }
    }
    return tools;
}

QHash<QString, QList<DetectedApplication>>
HomebrewInstallationScanner::applicationsByBundleName(const QList<DetectedApplication>& detectedApplications)
{
    QHash<QString, QList<DetectedApplication>> byName;
    for (const DetectedApplication& application : detectedApplications)
        byName[application.bundleName].append(application);
    return byName;
}

bool caskroomHoldsApplicationBundle(const QString& caskroomPath, const QString& token, const FileManager& fileManager)
{
    const std::optional<QList<detail::DirectoryEntry>> versions =
        detail::listDirectory(detail::appendingPathComponent(caskroomPath, token));
    if (!versions)
        return false;
    for (const detail::DirectoryEntry& version : *versions) {
        const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(version.path, true);
        if (!entries)
            continue;
        for (const detail::DirectoryEntry& entry : *entries)
            if (detail::pathExtension(entry.name) == QLatin1String("app") && !entry.isSymbolicLink
                && fileManager.directoryExists(entry.path))
                return true;
    }
    return false;
}

} // namespace tarnova
