/*
 * Builds an installation snapshot from application folders, the Caskroom and external tool
 * folders, joined with the signatures in the request. The coroutines run a copy of the scanner on
 * the tool-run pool; a full scan gathers all three sources, while a rescan looks at applications
 * again and takes casks and tools from the previous snapshot. Both end in assemble, which derives
 * owners, index and dates in an order where later steps read earlier results. Token folders in the
 * Caskroom are examined through open descriptors by a few threads, each writing to result slots of
 * its own.
 */
#include "HomebrewInstallationScanner.h"

#include "DirectoryListing.h"
#include "HomebrewLocator.h"
#include "InstallReceipt.h"
#include "ToolRunner.h"

#include "support/RegularFileReading.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tarnova {
namespace {

std::optional<InstallReceipt> readInstallReceipt(int folder, const QString& relative)
{
    const std::optional<QByteArray> bytes = readRegularFileAt(folder, relative, InstallReceipt::maxFileBytes);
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
    // realpath with a buffer of its own needs PATH_MAX bytes, and fails when a component is
    // missing or links form a loop.
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
}

} // namespace

// The default way to start a thread. std::thread throws std::system_error when the system refuses
// one, which runSpread takes as the sign to go on with the threads it has.
std::thread startSystemThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

HomebrewInstallationScanner::HomebrewInstallationScanner(PackageReceiptResolver packageReceiptResolver,
                                                         InstallationScanEnvironment environment)
    : packageReceiptResolver_(std::move(packageReceiptResolver)), environment_(std::move(environment))
{
    // Empty members are filled in once here, so the scanning code can dereference the file manager
    // and call the clock and thread starter without checking.
    if (!environment_.fileManager)
        environment_.fileManager = FileManager::sharedDefaultManager();
    if (!environment_.clock)
        environment_.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!environment_.startThread)
        environment_.startThread = startSystemThread;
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
    // No tool folders are looked up for a rescan because the tools come from the previous
    // snapshot. The task owns its copies of the scanner, request and snapshot, so nothing it reads
    // depends on the caller's objects.
    QFuture<InstallationSnapshot> work = QtConcurrent::run(
        toolRunPool(), [scanner = *this, request = std::move(request), previous = std::move(previous)] {
            return scanner.rescanApplicationsNow(request, previous);
        });
    InstallationSnapshot snapshot = co_await work;
    co_return snapshot;
}

QStringList HomebrewInstallationScanner::toolSearchDirectories() const
{
    // A list set in the environment is used as it stands, even an empty one, which means that no
    // tool folder is scanned.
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
    // Without a Caskroom path the map stays empty, and assembly goes on as if no cask were
    // installed through Homebrew.
    if (request.caskroomURL)
        installedCasks = scanCaskroom(*request.caskroomURL, fileManager, request.applicationDirectories,
                                      environment_.startThread);
    QHash<QString, QString> binaries = scanExternalBinaries(fileManager, toolFolders);

    InstallationSnapshot snapshot =
        assemble(request, std::move(detected), std::move(installedCasks), std::move(binaries));
    // The clock is read once everything is gathered and assembled, so the time marks the end of
    // the scan.
    snapshot.scannedAt = environment_.clock();
    return snapshot;
}

InstallationSnapshot HomebrewInstallationScanner::rescanApplicationsNow(const InstalledSoftwareScanRequest& request,
                                                                        const InstallationSnapshot& previous) const
{
    InstallationSnapshot snapshot =
        assemble(request, applicationDiscovery_.scan(*environment_.fileManager, request.applicationDirectories),
                 previous.installedCasks, previous.externalBinaryPaths);
    // The casks and tools are still those of the previous scan, so its time is kept; the clock is
    // asked only when that snapshot carries none.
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
    // Package installations come first because the token sets, the installation dates and the
    // package application owners below all read them. App Store names are left out of the names
    // passed in, and the installed tokens tell the resolver which casks Homebrew already has.
    snapshot.externalPackageInstallations = packageReceiptResolver_.externalPackageInstallations(
        request.packageSignatures, nonMacAppStoreAppNames(detected),
        QSet<QString>(installedTokens.begin(), installedTokens.end()));

    ApplicationInstallationSnapshot& applications = snapshot.applications;
    applications.externalApplicationOwners =
        applicationOwnershipResolver_.externalApplicationOwners(request.applicationSignatures, detected, installedCasks);

    const InstallationIndexBuilder& builder = installationIndexBuilder_;
    CaskInstallationIndex& index = snapshot.installationIndex;
    // The sets arrive together in one result and are moved into the index one by one, so tokenSets
    // must not be read after the two moves below.
    InstallationIndexBuilder::ApplicationTokenSets tokenSets = builder.applicationTokenSets(
        request.catalog.applicationSignatures, detected, installedCasks, snapshot.externalPackageInstallations);
    index.catalogTokens = request.catalog.tokens;
    index.launchableHomebrewTokens = std::move(tokenSets.launchableHomebrewTokens);
    index.verifiedZombieTokens = std::move(tokenSets.verifiedZombieTokens);
    index.macAppStoreApplications =
        builder.macAppStoreApplications(request.catalog.macAppStoreSignatures, detected, installedCasks);
    index.externalCLIPaths =
        builder.externalCLIPaths(request.catalog.binarySignatures, externalBinaryPaths, installedCasks);
    // The dates draw on the external owners and the App Store matches, so both must be filled in
    // before this call; earlier it would see them empty.
    snapshot.installationDatesByToken =
        builder.installationDates(installedCasks, applications.externalApplicationOwners,
                                  index.macAppStoreApplications, snapshot.externalPackageInstallations, detected);
    applications.externalPackageApplicationOwners =
        builder.externalPackageApplicationOwners(snapshot.externalPackageInstallations, detected);

    applications.externalAppNames = externalAppNames(detected);
    applications.macAppStoreAppNames = macAppStoreAppNames(detected);
    applications.macAppStoreBundleIdentifiers = macAppStoreBundleIdentifiers(detected);
    applications.detectedApplicationsByBundleName = applicationsByBundleName(detected);
    // The list is moved only now, after the last step that reads it. The same holds for the casks
    // and tools below: a new derivation from any of them belongs above its move, or it would work
    // on a moved-from container.
    applications.detectedApplications = std::move(detected);

    snapshot.installedCasks = std::move(installedCasks);
    snapshot.externalBinaryPaths = std::move(externalBinaryPaths);
    return snapshot;
}

namespace {

constexpr char receiptName[] = ".metadata/INSTALL_RECEIPT.json";

// Token folders are walked over a few threads; each holds at most four
// descriptors open at a time (token folder, metadata folder, a listing, a
// receipt), so a walk never holds more than this many times four.
constexpr int caskroomWalkThreads = 4;
// Fewer folders than this per thread are not worth a thread's start.
constexpr int foldersPerWalkThread = 16;

// Carries the dates read while choosing the folder, so that installationAt can use them without
// asking the disk again.
struct VersionFolder {
    QString path;
    std::optional<FileDates> dates;
};

// The version folder modified last inside an open token folder; on equal
// dates the first by name.
std::optional<VersionFolder> latestVersionFolder(int tokenFolder, const QString& tokenPath,
                                                 const FileManager& fileManager)
{
    // Hidden entries are left out of this listing, which keeps ".metadata" from being taken for a
    // version.
    const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectoryAt(tokenFolder, tokenPath);
    if (!entries)
        return std::nullopt;
    std::optional<VersionFolder> latest;
    qint64 latestStamp = std::numeric_limits<qint64>::min();
    for (const detail::DirectoryEntry& entry : *entries) {
        if (!entry.isDirectory)
            continue;
        std::optional<FileDates> dates = fileManager.fileDatesAt(tokenFolder, entry.name, entry.path);
        const qint64 stamp = dates && dates->contentModificationDate
            ? dates->contentModificationDate->toMSecsSinceEpoch()
            : std::numeric_limits<qint64>::min();
        // The strict comparison keeps the earlier name on a tie: with 1.0 and 1.1 both at stamp
        // 100 and 1.2 at 90, 1.0 wins. The test for no choice yet lets a folder without a date be
        // chosen, since its stamp equals the starting minimum and would never be greater.
        if (!latest || stamp > latestStamp) {
            latest = VersionFolder{entry.path, std::move(dates)};
            latestStamp = stamp;
        }
    }
    return latest;
}

// Whether the newest metadata folder of an open token folder holds the
// cask's definition.
bool caskDefinitionExists(int tokenFolder, const QString& tokenPath, const QString& token)
{
    const UniqueFileDescriptor metadata = detail::openFolderAt(tokenFolder, QStringLiteral(".metadata"));
    if (!metadata.isValid())
        return false;
    const QString metadataPath = detail::appendingPathComponent(tokenPath, u".metadata");
    const std::optional<QList<detail::DirectoryEntry>> versions = detail::listDirectoryAt(metadata.get(), metadataPath);
    if (!versions)
        return false;
    // The newest metadata folder by name (Homebrew names them by version and
    // time), over every version's folders together.
    QString newestVersion;
    std::optional<QString> newestStamp;
    for (const detail::DirectoryEntry& version : *versions) {
        // Opening fails for an entry that is not a folder, so stray files among the versions are
        // passed over by the check below.
        const UniqueFileDescriptor folder = detail::openFolderAt(metadata.get(), version.name);
        const std::optional<QList<detail::DirectoryEntry>> stamps =
            folder.isValid() ? detail::listDirectoryAt(folder.get(), version.path) : std::nullopt;
        if (!stamps)
            continue;
        for (const detail::DirectoryEntry& stamp : *stamps)
            if (!newestStamp || stamp.name > *newestStamp) {
                newestStamp = stamp.name;
                newestVersion = version.name;
            }
    }
    if (!newestStamp)
        return false;
    // Only the newest folder is asked, with no fallback to an older one. For the token "demo" in
    // the case of version 1.9 and "200.1", the paths tried are "1.9/200.1/Casks/demo.rb" and then
    // the same with ".json".
    const QString definition = newestVersion + u'/' + *newestStamp + QLatin1String("/Casks/") + token;
    return detail::existsAt(metadata.get(), definition + QLatin1String(".rb"))
        || detail::existsAt(metadata.get(), definition + QLatin1String(".json"));
}

// The installation in the token folder `name` of an open folder (or the
// path `name` with AT_FDCWD); `path` names the same folder.
std::optional<LocalCaskInstallation> installationAt(int parent, const QString& name, const QString& path,
                                                    const QString& token, const FileManager& fileManager,
                                                    const QStringList& applicationDirectories)
{
    const UniqueFileDescriptor tokenFolder = detail::openFolderAt(parent, name);
    if (!tokenFolder.isValid())
        return std::nullopt;
    // A token folder without any version folder is not an installation at all, so it yields
    // nothing rather than a zombie.
    const std::optional<VersionFolder> versionFolder = latestVersionFolder(tokenFolder.get(), path, fileManager);
    if (!versionFolder)
        return std::nullopt;

    std::optional<InstallReceipt> receipt;
    // A zombie until proven otherwise: the flag is cleared only if the receipt file exists, the
    // cask's definition exists, and the receipt either names no application or at least one named
    // bundle is found.
    bool isZombie = true;
    if (detail::existsAt(tokenFolder.get(), QLatin1String(receiptName))) {
        receipt = readInstallReceipt(tokenFolder.get(), QLatin1String(receiptName));
        if (caskDefinitionExists(tokenFolder.get(), path, token)) {
            // An existing receipt that could not be read is treated like one without application
            // names: there is no bundle whose absence could be shown, so the definition alone is
            // enough.
            if (!receipt || receipt->appBundleNames.isEmpty()) {
                isZombie = false;
            } else {
                // The version folder is searched after the application folders, so a bundle that
                // still lies in the Caskroom also counts.
                const QStringList folders = QStringList(applicationDirectories) << versionFolder->path;
                for (const QString& bundleName : receipt->appBundleNames) {
                    for (const QString& folder : folders) {
                        // The same refusal of names that climb out as the lookup's.
                        const std::optional<QString> bundle = detail::pathInside(folder, bundleName);
                        // One bundle found in one folder settles it, even if the receipt names
                        // several. The check follows links, so a link whose target is gone does
                        // not count as the application.
                        if (bundle && fileManager.fileExists(*bundle)) {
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

    // These are the dates of the token folder, not of the version folder, and are asked through
    // the parent. If the entry is a link, they are the link's own, although opening it above
    // followed the link.
    const std::optional<FileDates> tokenDates = fileManager.fileDatesAt(parent, name, path);
    const std::optional<FileDates>& versionDates = versionFolder->dates;
    const std::optional<QDateTime> created = tokenDates ? tokenDates->creationDate : std::nullopt;
    const std::optional<QDateTime> modified = versionDates ? versionDates->contentModificationDate : std::nullopt;
    const std::optional<QDateTime> receiptTime = receipt ? receipt->lastUpdatedAt : std::nullopt;

    LocalCaskInstallation installation;
    installation.token = token;
    installation.installedVersion = detail::lastPathComponent(versionFolder->path);
    // The token folder's creation date comes first, then the receipt's time, then the version
    // folder's modification date. On a file system without creation dates, a cask with a receipt
    // time therefore shows that time both here and as its last update; with none of the three the
    // date stays empty.
    installation.installedAt = created ? created : receiptTime ? receiptTime : modified;
    installation.lastUpdatedAt = receiptTime ? receiptTime : modified;
    if (receipt)
        installation.appBundleNames = receipt->appBundleNames;
    installation.isZombie = isZombie;
    return installation;
}

// Runs work(0) .. work(count - 1), spread over up to `threads` threads
// (this one among them), and returns once all have run. A thread that does
// not start leaves its share to those that did: the work is taken from one
// counter, so the result is the same on however many threads it ran.
void runSpread(int count, int threads, const std::function<void(int)>& work, const ThreadStarting& startThread)
{
    std::atomic<int> next{0};
    const auto drain = [&] {
        // The atomic increment hands each index to exactly one thread. Every thread ends by
        // drawing one index at or past count, so the counter finishes above count, which nothing
        // reads afterwards.
        for (int index = next++; index < count; index = next++)
            work(index);
    };
    // A fixed array: nothing can fail between a thread's start and its
    // keeping, which would leave a running thread unjoined.
    std::array<std::thread, caskroomWalkThreads - 1> helpers;
    int started = 0;
    // The calling thread is one of the threads, so at most threads - 1 helpers start. The caller
    // must keep threads within caskroomWalkThreads, because the array has no room for more.
    for (; started < threads - 1; ++started) {
        try {
            helpers[started] = startThread(drain);
        } catch (const std::exception&) {
            // Out of threads: one refused start says the next would be too.
            break;
        }
    }
    // This thread works too, so all the work gets done even when no helper could be started.
    drain();
    // The helpers use the counter and the work through references into this call, so each one
    // started must finish before the function returns.
    for (int i = 0; i < started; ++i)
        helpers[i].join();
}

} // namespace

QHash<QString, LocalCaskInstallation> HomebrewInstallationScanner::scanCaskroom(const QString& caskroomPath,
                                                                                const FileManager& fileManager,
                                                                                const QStringList& applicationDirectories,
                                                                                const ThreadStarting& startThread)
{
    QHash<QString, LocalCaskInstallation> installations;
    const UniqueFileDescriptor caskroom = detail::openFolderAt(AT_FDCWD, caskroomPath);
    const std::optional<QList<detail::DirectoryEntry>> entries =
        caskroom.isValid() ? detail::listDirectoryAt(caskroom.get(), caskroomPath) : std::nullopt;
    // A missing Caskroom and one that cannot be listed both give an empty map, not an error.
    if (!entries)
        return installations;
    const int count = int(entries->size());
    // One slot per folder, sized before the threads start: each index is written by a single
    // thread and the vector never grows meanwhile, so no lock is needed. A slot left empty means
    // that the entry held no installation.
    std::vector<std::optional<LocalCaskInstallation>> found(count);
    // 15 folders give 0, raised to 1 thread; 40 give 2; 100 give 6, cut to 4.
    const int threads = std::clamp(count / foldersPerWalkThread, 1, caskroomWalkThreads);
    runSpread(
        count, threads,
        [&](int index) {
            // Runs on several threads at once, sharing the Caskroom descriptor and the file
            // manager, so a file manager passed in must allow concurrent calls. The entry's name
            // serves both as the path to open and as the token.
            const detail::DirectoryEntry& entry = entries->at(index);
            found[index] =
                installationAt(caskroom.get(), entry.name, entry.path, entry.name, fileManager, applicationDirectories);
        },
        startThread);
    // In the listing's order, as a scan on one thread would insert them.
    for (std::optional<LocalCaskInstallation>& installation : found)
        if (installation)
            installations.insert(installation->token, *std::move(installation));
    return installations;
}

std::optional<QString> HomebrewInstallationScanner::installedVersionDirectory(const QString& tokenFolder,
                                                                              const FileManager& fileManager)
{
    const UniqueFileDescriptor folder = detail::openFolderAt(AT_FDCWD, tokenFolder);
    if (!folder.isValid())
        return std::nullopt;
    // The same choice as in the full scan, so both name the same version folder for a given state
    // of the disk.
    const std::optional<VersionFolder> latest = latestVersionFolder(folder.get(), tokenFolder, fileManager);
    return latest ? std::optional(latest->path) : std::nullopt;
}

bool HomebrewInstallationScanner::hasCaskDefinition(const QString& tokenFolder, const FileManager&)
{
    const UniqueFileDescriptor folder = detail::openFolderAt(AT_FDCWD, tokenFolder);
    // The token is not passed in but taken from the folder's name, so the path must end in the
    // cask's token.
    return folder.isValid() && caskDefinitionExists(folder.get(), tokenFolder, detail::lastPathComponent(tokenFolder));
}

std::optional<LocalCaskInstallation>
HomebrewInstallationScanner::caskInstallation(const QString& tokenFolder, const FileManager& fileManager,
                                              const QStringList& applicationDirectories)
{
    // With AT_FDCWD the whole path stands in for the name, which lets a single cask go through the
    // same steps as one found by the Caskroom scan.
    return installationAt(AT_FDCWD, tokenFolder, tokenFolder, detail::lastPathComponent(tokenFolder), fileManager,
                          applicationDirectories);
}

QHash<QString, QString> HomebrewInstallationScanner::scanExternalBinaries(const FileManager& fileManager,
                                                                          const QStringList& folders)
{
    QHash<QString, QString> tools;
    // The order of the folders is their precedence: the first accepted tool of a name wins. A
    // refused entry does not claim its name, so a later folder can still supply it.
    for (const QString& folder : folders) {
        const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(folder);
        if (!entries)
            continue;
        for (const detail::DirectoryEntry& entry : *entries) {
            if (tools.contains(entry.name) || !fileManager.isExecutableFile(entry.path))
                continue;
            struct stat info;
            // Empty files are refused, as an executable without content is no tool.
            if (::stat(QFile::encodeName(entry.path).constData(), &info) != 0 || S_ISDIR(info.st_mode)
                || info.st_size < 1)
                continue;
            const std::optional<QString> target = resolvedPath(entry.path);
            // The test looks at the resolved target, so a link in a tool folder that leads into
            // "/Applications/Demo.app/Contents/MacOS/demo" is left out, as is one that leads into
            // Homebrew's Cellar. What is stored below is the unresolved path in the tool folder.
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
    // Applications of one name stay in the order in which they were detected, so the first of a
    // list is the first that the scan found.
    for (const DetectedApplication& application : detectedApplications)
        byName[application.bundleName].append(application);
    return byName;
}

bool caskroomHoldsApplicationBundle(const QString& caskroomPath, const QString& token, const FileManager& fileManager)
{
    // Version folders are listed without hidden entries, so ".metadata" is not searched. A token
    // folder that cannot be listed counts as holding no bundle.
    const std::optional<QList<detail::DirectoryEntry>> versions =
        detail::listDirectory(detail::appendingPathComponent(caskroomPath, token));
    if (!versions)
        return false;
    for (const detail::DirectoryEntry& version : *versions) {
        // Hidden entries are included here, so a bundle whose name starts with a dot is found as
        // well.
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
