#pragma once

// A local Homebrew service over a temporary machine: a home folder, an
// application folder and a Homebrew prefix with its Caskroom, scanned by the
// real scanner; `brew` runs are recorded by a runner that starts no process.

#include "operations/LocalHomebrewService.h"

#include "homebrew/AskpassScript.h"
#include "homebrew/DeferredEvent.h"
#include "installed/HomebrewInstallationScanner.h"

#include "../installed/CaskBuilders.h"
#include "../installed/InstalledTrees.h"
#include "FileTree.h"
#include "TaskWaiting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

namespace tarnova::test {

// Stands in for the application's activation, so a test decides when the user comes back.
class ManualActivation final : public ApplicationActivationNotifying {
public:
    void activate() { Q_EMIT applicationDidBecomeActive(); }
};

// Records every `brew` run the live executor hands it and answers each with a
// result the test chose (exit 0 by default); starts no process.
class RecordingRunner final : public BrewProcessRunning {
public:
    struct Run {
        QString executable;
        QStringList arguments;
        BrewEnvironment environment;
        // Whether the cask's Cancel control was offered while the run went on.
        bool cancellable = false;
    };
    using Answer = std::function<BrewProcessResult(const QStringList& arguments)>;

    QList<Run> runs;
    Answer answer;
    // The cask whose state tells, right after the start, whether the step may be cancelled.
    QPointer<CaskOperationStore> store;
    QString watchedToken;

    QCoro::Task<BrewProcessResult> run(QString executablePath, QStringList arguments, BrewEnvironment environment,
                                       StartHandler onStart, OutputHandler onOutput) override
    {
        // An unused process number: nothing real can be signalled through it.
        onStart(0);
        const std::optional<CaskOperationState> state = store ? store->state(watchedToken) : std::nullopt;
        const bool cancellable = state && state->asRunning() && state->asRunning()->canCancel;
        runs.append({executablePath, arguments, environment, cancellable});
        const BrewProcessResult result = answer ? answer(arguments) : BrewProcessResult{};
        if (!result.outputTail.isEmpty())
            onOutput(result.outputTail);
        co_return result;
    }

    QList<QStringList> argumentLists() const
    {
        QList<QStringList> lists;
        for (const Run& each : runs)
            lists.append(each.arguments);
        return lists;
    }
};

// A scanner whose results the test sets, and which can hold each scan open
// until the test lets it finish.
class HeldScanner final : public InstalledSoftwareScanning {
public:
    // What the next full scan finds.
    InstallationSnapshot next;
    // Each rescan adds this name to the previous snapshot's external applications.
    QString rescanMark = QStringLiteral("rescanned");
    bool holding = false;
    int scans = 0;
    int rescans = 0;

    QCoro::Task<InstallationSnapshot> scan(InstalledSoftwareScanRequest request) override
    {
        ++scans;
        requests.append(request);
        InstallationSnapshot result = next;
        if (holding) {
            auto& gate = gates_.emplace_back(std::make_unique<DeferredEvent>());
            co_await gate->wait();
        }
        co_return result;
    }

    QCoro::Task<InstallationSnapshot> rescanApplications(InstalledSoftwareScanRequest request,
                                                         InstallationSnapshot previous) override
    {
        ++rescans;
        requests.append(request);
        previous.applications.externalAppNames.insert(rescanMark);
        if (holding) {
            auto& gate = gates_.emplace_back(std::make_unique<DeferredEvent>());
            co_await gate->wait();
        }
        co_return previous;
    }

    qsizetype heldCount() const { return static_cast<qsizetype>(gates_.size()) - released_; }
    // Lets the oldest held scan finish.
    void releaseOldest() { gates_.at(released_++)->fire(); }

    QList<InstalledSoftwareScanRequest> requests;

private:
    std::deque<std::unique_ptr<DeferredEvent>> gates_;
    qsizetype released_ = 0;
};

// The failure a failed state carries.
inline std::optional<CaskOperationFailure> failureOf(const std::optional<CaskOperationState>& state)
{
    if (const auto* failed = state ? std::get_if<CaskOperationState::Failed>(&state->value) : nullptr)
        return failed->failure;
    return std::nullopt;
}

// Runs a task without waiting for it and notes when it has ended.
inline QCoro::Task<> markingDone(QCoro::Task<> task, bool* done)
{
    co_await task;
    *done = true;
}

// A snapshot that says only that Homebrew installed these casks.
inline InstallationSnapshot snapshotWith(const QList<LocalCaskInstallation>& installations)
{
    InstallationSnapshot snapshot;
    for (const LocalCaskInstallation& installation : installations)
        snapshot.installedCasks.insert(installation.token, installation);
    return snapshot;
}

inline LocalCaskInstallation installed(const QString& token, const QString& version = QStringLiteral("1.0"),
                                       bool zombie = false)
{
    LocalCaskInstallation installation;
    installation.token = token;
    installation.installedVersion = version;
    installation.isZombie = zombie;
    return installation;
}

// The identifier placed applications carry, so their casks can claim them.
inline QString bundleIdentifierOf(const QString& bundleName)
{
    return QStringLiteral("com.example.") + QString(bundleName).remove(QStringLiteral(".app")).toLower();
}

// A cask that installs one application bundle and knows its identifier.
inline Cask applicationCask(const QString& token, const QString& bundleName, const QString& version)
{
    Cask made = cask(token, {QString(bundleName).remove(QStringLiteral(".app"))},
                     QList<ArtifactStanza>{appStanza({bundleName})}, version);
    made.catalogBundleIdentifiers = QStringList{bundleIdentifierOf(bundleName)};
    return made;
}

inline QStringList arguments(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

// The temporary machine and a service over it.
class ServiceHarness {
public:
    using Adjust = std::function<void(LocalHomebrewDependencies&)>;

    ServiceHarness()
    {
        QDir().mkpath(home());
        QDir().mkpath(applications());
        QDir().mkpath(caskroom());
        defaults.setValue(QStringLiteral("customBrewPrefix"), prefix());
    }


    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString applications() const { return root.filePath(QStringLiteral("Applications")); }
    QString prefix() const { return root.filePath(QStringLiteral("prefix")); }
    QString caskroom() const { return prefix() + QStringLiteral("/Caskroom"); }
    QString brew() const { return prefix() + QStringLiteral("/bin/brew"); }
    QString askpassFolder() const { return root.filePath(QStringLiteral("askpass")); }

    // Builds the service; `adjust` may replace any collaborator first.
    LocalHomebrewService& start(const Adjust& adjust = {})
    {
        LocalHomebrewDependencies dependencies;
        dependencies.fileManager = fileManager;
        dependencies.applicationDirectories = QStringList{applications()};
        dependencies.processRunner = runner;
        dependencies.softwareScanner = std::make_shared<HomebrewInstallationScanner>(
            PackageReceiptResolver(PackageReceiptResolver::Query([](const QStringList&) { return std::nullopt; })),
            InstallationScanEnvironment{fileManager, QStringList(), [] { return QDateTime::currentDateTimeUtc(); }});
        dependencies.applicationLauncher = launcher;
        dependencies.askpassProvider
            = askpassProvider([] { return std::optional<QString>(QStringLiteral("/bin/true")); }, askpassFolder());
        dependencies.brewBinaryProvider = [this] { return brewPath; };
        dependencies.brewVersionProvider = [this] {
            ++versionProbes;
            return reportVersion(version);
        };
        dependencies.applicationActivation = activation;
        dependencies.permissionProbe = [this](const std::optional<QString>& target) {
            probedTargets.append(target.value_or(QString()));
            return permission;
        };
        if (adjust)
            adjust(dependencies);
        service = std::make_unique<LocalHomebrewService>(store ? *store : defaults, std::move(dependencies));
        runner->store = service->operationStore();
        return *service;
    }

    // Puts a cask into the Caskroom as Homebrew leaves it, with its
    // applications in the application folder unless `placeApplications` is false.
    void installOnDisk(const QString& token, const QString& version, const QStringList& appNames = {},
                       bool placeApplications = true)
    {
        const QString folder = caskroom() + u'/' + token;
        QDir().mkpath(folder + u'/' + version);
        QJsonArray apps;
        for (const QString& name : appNames)
            apps.append(name);
        const QJsonObject receipt{{QStringLiteral("uninstall_artifacts"),
                                   QJsonArray{QJsonObject{{QStringLiteral("app"), apps}}}}};
        writeFile(folder + QStringLiteral("/.metadata/INSTALL_RECEIPT.json"), QJsonDocument(receipt).toJson());
        writeFile(folder + QStringLiteral("/.metadata/") + version + QStringLiteral("/20240101120000.000/Casks/")
                      + token + QStringLiteral(".json"),
                  "{}");
        if (placeApplications) {
            for (const QString& name : appNames)
                placeApplication(name, version);
        }
    }

    // An application bundle placed in the application folder (by hand, as far as Homebrew knows).
    QString placeApplication(const QString& bundleName, const QString& version)
    {
        BundleSpec spec;
        // Ownership goes only to applications that name themselves.
        spec.identifier = bundleIdentifierOf(bundleName);
        spec.shortVersion = version;
        return makeBundle(applications() + u'/' + bundleName, spec);
    }

    LocalHomebrewService& operator*() const { return *service; }
    LocalHomebrewService* operator->() const { return service.get(); }

    QTemporaryDir root;
    UserDefaults defaults{root.filePath(QStringLiteral("defaults.cbor"))};
    // The store the service is given; `defaults` unless a test points elsewhere.
    UserDefaults* store = nullptr;
    std::shared_ptr<const FileManager> fileManager = std::make_shared<FileManager>(root.filePath(QStringLiteral("home")));
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    std::shared_ptr<ManualActivation> activation = std::make_shared<ManualActivation>();
    std::optional<QString> brewPath = brew();
    std::optional<QString> version = QStringLiteral("4.5.0");
    int versionProbes = 0;
    AppManagementPermission::Assessment permission{AppManagementPermission::Status::granted,
                                                   AppManagementPermission::Evidence::target};
    QStringList probedTargets;
    std::unique_ptr<LocalHomebrewService> service;

    class RecordingLauncher final : public ApplicationLaunching {
    public:
        QCoro::Task<std::optional<QString>> openApplication(QString applicationPath) override
        {
            opened.append(applicationPath);
            co_return std::nullopt;
        }
        QStringList opened;
    };
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

private:
    static QCoro::Task<std::optional<QString>> reportVersion(std::optional<QString> version) { co_return version; }
};

} // namespace tarnova::test
