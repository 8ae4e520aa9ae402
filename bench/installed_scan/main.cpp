// Times the installed-software scan of a synthetic machine and the
// resolution of every cask of a full-size catalogue against its snapshot.
// Prints medians; it is not a test.

#include "catalog/CaskDecoding.h"
#include "installed/CaskLocalStateResolver.h"
#include "installed/HomebrewInstallationScanner.h"
#include "installed/InstallationCatalogRegistration.h"
#include "installed/ToolRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

using namespace tarnova;

namespace {

// Returns the whole decoded catalogue or ends the program: an unreadable file and a decoding
// exception both go to qFatal, which does not return. Callers need no error path.
QList<Cask> readCatalogue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the catalogue %s", qPrintable(path));
    try {
        return decodeCaskCatalogue(file.readAll());
    } catch (const std::exception& error) {
        qFatal("cannot decode the catalogue %s: %s", qPrintable(path), error.what());
    }
}

// ---- The synthetic machine.

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    // QFile creates no folders, so the parent folders are made first; callers may name any depth
    // of path.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    file.close();
    // The permissions are replaced as a whole, leaving read, write and execute for the owner
    // alone.
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Builds the property list in the binary or the XML form. The dictionary takes over each value put
// into it, so freeing the dictionary at the end frees them all.
QByteArray infoPlist(const QString& identifier, const QString& version, bool binary)
{
    plist_t dictionary = plist_new_dict();
    plist_dict_set_item(dictionary, "CFBundleExecutable", plist_new_string("Main"));
    plist_dict_set_item(dictionary, "CFBundleIdentifier", plist_new_string(identifier.toUtf8().constData()));
    plist_dict_set_item(dictionary, "CFBundleShortVersionString", plist_new_string(version.toUtf8().constData()));
    char* data = nullptr;
    uint32_t length = 0;
    binary ? plist_to_bin(dictionary, &data, &length) : plist_to_xml(dictionary, &data, &length);
    // Copies the bytes, because the buffer belongs to libplist and is released on the next line by
    // the function that matches its format.
    const QByteArray bytes(data, length);
    binary ? plist_to_bin_free(data) : plist_to_xml_free(data);
    plist_free(dictionary);
    return bytes;
}

// Counts the bundles made so far, only to alternate the two property list formats.
int bundles = 0;

// Writes the least that makes an application bundle: its property list, an executable and a
// resource, with a store receipt on request. The bundle count before this one picks the format, so
// the first is XML, the second binary, and so on.
void makeBundle(const QString& path, const QString& identifier, const QString& version, bool fromStore = false)
{
    writeFile(path + QStringLiteral("/Contents/Info.plist"), infoPlist(identifier, version, bundles++ % 2));
    writeFile(path + QStringLiteral("/Contents/MacOS/Main"), "#!/bin/sh\n", true);
    writeFile(path + QStringLiteral("/Contents/Resources/Assets.car"), QByteArray(64, 'a'));
    if (fromStore)
        writeFile(path + QStringLiteral("/Contents/_MASReceipt/receipt"), "receipt");
}

// Keeps a version to a single folder name: "1.0/2" becomes "1.0_2" instead of a folder within a
// folder. The text is a copy, so the caller's version is unchanged.
QString folderSafe(QString text)
{
    return text.replace(QLatin1Char('/'), QLatin1Char('_'));
}

// Where the parts of the machine lie, and how many of each were really made. A small catalogue can
// leave the counts of tokens and receipts below their targets, so the report prints these rather
// than fixed numbers.
struct Machine {
    QString applications;
    QString userApplications;
    QString caskroom;
    QStringList toolFolders;
    QString pkgutil;
    // Holds .packages, the list of identifiers, and one file per identifier with the paths it
    // installed. The fake tool and the in-process peer both answer from here.
    QString receiptsFolder;
    int caskroomTokens = 0;
    int applicationBundles = 0;
    int packageReceipts = 0;
    int tools = 0;
};

Machine makeMachine(const QString& root, const QList<Cask>& casks)
{
    Machine machine;
    machine.applications = root + QStringLiteral("/Applications");
    machine.userApplications = root + QStringLiteral("/home/Applications");
    const QString prefix = root + QStringLiteral("/homebrew");
    machine.caskroom = prefix + QStringLiteral("/Caskroom");
    machine.toolFolders = {prefix + QStringLiteral("/bin"), root + QStringLiteral("/home/.local/bin"),
                           root + QStringLiteral("/home/bin")};
    machine.receiptsFolder = root + QStringLiteral("/receipts");
    // Made up front, so these folders exist even when the catalogue puts nothing in them.
    for (const QString& folder : machine.toolFolders + QStringList{machine.caskroom})
        QDir().mkpath(folder);

    // Casks whose application names no earlier pick uses, so every bundle is its own.
    QList<const Cask*> appCasks, packageCasks, binaryCasks;
    // Shared by all three groups, so a package's application cannot claim a name already taken by
    // an application cask either.
    QSet<QString> usedNames;
    // Tests and claims in one step: true the first time a name is seen, false afterwards. Calling
    // it twice for one cask would therefore reject it.
    const auto freshName = [&usedNames](const QString& name) {
        if (usedNames.contains(name))
            return false;
        usedNames.insert(name);
        return true;
    };
    // Taken by reference because the lists keep pointers into `casks`; the catalogue must not
    // change while they are in use.
    for (const Cask& cask : casks) {
        // Packages are tested first, so a cask with both kinds of artifact counts as a package. If
        // its name is already taken it is dropped, not tried as an application. Each cask ends up
        // in one list at most.
        if (cask.hasPackageArtifact() && !cask.packageIdentifiers().isEmpty()) {
            if (freshName(cask.packageAppNameCandidates().first()))
                packageCasks.append(&cask);
        } else if (!cask.appNames().isEmpty()) {
            if (freshName(cask.appNames().first()))
                appCasks.append(&cask);
        } else if (!cask.binaryNames().isEmpty() && freshName(cask.binaryNames().first())) {
            binaryCasks.append(&cask);
        }
    }

    // 400 Caskroom tokens, 300 of them with their application in place.
    const auto bundleId = [](const Cask& cask) { return QStringLiteral("com.synthetic.") + cask.token; };
    for (int i = 0; i < 400 && i < appCasks.size(); ++i) {
        const Cask& cask = *appCasks[i];
        const QString token = machine.caskroom + QLatin1Char('/') + cask.token;
        // One value serves as the version folder, the metadata folder and the bundle's version, so
        // the three agree.
        const QString version = folderSafe(cask.version);
        QDir().mkpath(token + QLatin1Char('/') + version);
        writeFile(token + QStringLiteral("/.metadata/") + version + QStringLiteral("/20250101120000.000/Casks/")
                      + cask.token + QStringLiteral(".json"),
                  "{}");
        // The receipt lists every application of the cask, though only the first is created on
        // disk below.
        QJsonArray apps;
        for (const QString& name : cask.appNames())
            apps.append(name);
        // Adding the index gives each receipt a time of its own.
        const QJsonObject receipt{{QStringLiteral("time"), 1735732800 + i},
                                  {QStringLiteral("uninstall_artifacts"), QJsonArray{QJsonObject{{QStringLiteral("app"), apps}}}}};
        writeFile(token + QStringLiteral("/.metadata/INSTALL_RECEIPT.json"), QJsonDocument(receipt).toJson());
        ++machine.caskroomTokens;
        // Tokens 300 to 399 keep their receipt but get no application, so the scan also meets
        // casks whose application is missing.
        if (i < 300) {
            makeBundle(machine.applications + QLatin1Char('/') + cask.appNames().first(), bundleId(cask), version);
            ++machine.applicationBundles;
        }
    }
    // 40 from the App Store, 60 placed by hand, in both folders and subfolders.
    for (int i = 400; i < 500 && i < appCasks.size(); ++i) {
        // Continues where the Caskroom loop stopped, so none of these casks has a token in the
        // Caskroom.
        const Cask& cask = *appCasks[i];
        const bool fromStore = i < 440;
        // Divisibility by 3 is tested before 7. Cask 402 goes to the user's folder, 406 to
        // Utilities and 400 to the main folder; 420 divides by both and goes to the user's.
        const QString folder = i % 3 == 0 ? machine.userApplications
                             : i % 7 == 0 ? machine.applications + QStringLiteral("/Utilities")
                                          : machine.applications;
        makeBundle(folder + QLatin1Char('/') + cask.appNames().first(), bundleId(cask), QStringLiteral("1.0"), fromStore);
        ++machine.applicationBundles;
    }
    // 50 package receipts whose packages left an application each.
    QByteArray packages;
    for (int i = 0; i < 50 && i < packageCasks.size(); ++i) {
        const Cask& cask = *packageCasks[i];
        const QString identifier = cask.packageIdentifiers().first();
        const QString appName = cask.packageAppNameCandidates().first();
        // One identifier to a line, collected here and written once after the loop as the answer
        // to --pkgs.
        packages += identifier.toUtf8() + '\n';
        // The file is named by the identifier because the fake tool opens the argument of --files
        // under that name. The paths have no leading slash, and two of them lie inside the bundle
        // made just below.
        writeFile(machine.receiptsFolder + QLatin1Char('/') + identifier,
                  "Applications/" + appName.toUtf8() + "/Contents/Info.plist\nApplications/" + appName.toUtf8()
                      + "/Contents/MacOS/Main\nLibrary/" + cask.token.toUtf8() + "/helper\n");
        makeBundle(machine.applications + QLatin1Char('/') + appName, bundleId(cask), QStringLiteral("2.0"));
        ++machine.applicationBundles;
        ++machine.packageReceipts;
    }
    // Written even when no package was found: with an empty list the fake tool succeeds, while
    // with no file it exits with 1.
    writeFile(machine.receiptsFolder + QStringLiteral("/.packages"), packages);
    // Applications of no cask fill up to 600.
    for (int i = 0; machine.applicationBundles < 600; ++i) {
        // A full catalogue gives 300 + 100 + 50 = 450 bundles so far, so 150 of these are added.
        // With a smaller catalogue more are made, and the total is still 600.
        makeBundle(machine.applications + QStringLiteral("/Uncatalogued %1.app").arg(i),
                   QStringLiteral("org.uncatalogued.app%1").arg(i), QStringLiteral("1.%1").arg(i));
        // This count is the loop's condition; without it the loop would not end.
        ++machine.applicationBundles;
    }
    // 100 command-line tools: some of casks, some links into the Cellar.
    for (int i = 0; i < 100; ++i) {
        // Deals the tools out to the three folders in turn.
        const QString folder = machine.toolFolders[i % 3];
        // At most the first 60 come from casks. When there are fewer binary casks, the two kinds
        // below take over earlier.
        if (i < binaryCasks.size() && i < 60) {
            writeFile(folder + QLatin1Char('/') + binaryCasks[i]->binaryNames().first(), "#!/bin/sh\n", true);
        } else if (i % 2) {
            // With 60 binary casks, 61 is the first odd index to get here: formula61 is written in
            // the Cellar and linked from the second tool folder. Index 60 becomes the plain file
            // tool60.
            const QString cellar = prefix + QStringLiteral("/Cellar/formula%1/1.0/bin/formula%1").arg(i);
            writeFile(cellar, "#!/bin/sh\n", true);
            // The first argument is the file pointed to, the second the link that is created.
            QFile::link(cellar, folder + QStringLiteral("/formula%1").arg(i));
        } else {
            writeFile(folder + QStringLiteral("/tool%1").arg(i), "#!/bin/sh\n", true);
        }
        ++machine.tools;
    }
    // The receipt tool is a small native program built beside the benchmark,
    // as the system's own is, so each run costs one native process start.
    machine.pkgutil = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_fake_pkgutil");
    // Set in this process's environment, which the tools it starts inherit; the fake tool exits
    // with 1 when the variable is missing.
    qputenv("TARNOVA_FAKE_PKGUTIL_ROOT", QFile::encodeName(machine.receiptsFolder));
    return machine;
}

// ---- Timing.

double median(QList<double> values)
{
    // Sorts its own copy, so the caller's order is kept. The values 3, 1, 2 give 2, and 4, 1, 2, 3
    // give the mean of the middle two, 2.5. The list must not be empty.
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds to milliseconds with the fraction kept: 2,500,000 becomes 2.5.
    return timer.nsecsElapsed() / 1e6;
}

// Runs the work the given number of times and keeps only the median. Results that the work stores
// in captured variables are those of the last run, which main relies on. `runs` must be at least
// 1.
double medianOf(int runs, const std::function<void()>& work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times.append(milliseconds(work));
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times a full installed-software scan of a synthetic machine (600 application bundles, 400 Caskroom "
        "tokens with receipts, 50 package receipts through a fake pkgutil, 100 command-line tools) and the "
        "resolution of every cask of a catalogue against its snapshot, and prints the medians.\n\n"
        "The catalogue is a document of the shape of Homebrew's cask API: CATALOGUE.json, or the file named by "
        "the environment variable TARNOVA_BENCH_CATALOGUE. Without one the bench writes a catalogue by running "
        "a generator (python3 GENERATOR OUT.json) named by --generator or by TARNOVA_CATALOGUE_GENERATOR. "
        "The machine is generated in the temporary folder (TMPDIR)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("CATALOGUE.json"), QStringLiteral("The catalogue document."));
    const QCommandLineOption generatorOption(QStringLiteral("generator"),
                                             QStringLiteral("Script that writes a catalogue (python3 GENERATOR OUT.json)."),
                                             QStringLiteral("script"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each measurement (default 7)."),
                                        QStringLiteral("n"), QStringLiteral("7"));
    parser.addOptions({generatorOption, runsOption});
    parser.process(application);
    // Never below 1, because the medians need a value and the tool starts are divided by this
    // number.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    // Holds the generated catalogue and the machine. It must live until the last measurement,
    // since its destructor removes the folder.
    QTemporaryDir root;
    // An absent argument gives an empty string. The argument wins over the environment variable,
    // and a generator is used only when neither names a catalogue.
    QString cataloguePath = parser.positionalArguments().value(0);
    if (cataloguePath.isEmpty())
        cataloguePath = qEnvironmentVariable("TARNOVA_BENCH_CATALOGUE");
    QString generator = parser.value(generatorOption);
    if (generator.isEmpty())
        generator = qEnvironmentVariable("TARNOVA_CATALOGUE_GENERATOR");
    if (cataloguePath.isEmpty() && !generator.isEmpty()) {
        // Written inside the temporary folder, so it is removed along with the machine.
        cataloguePath = root.filePath(QStringLiteral("catalogue.json"));
        const std::optional<ToolRunResult> made = runToolSynchronously(
            QStringLiteral("/usr/bin/python3"), {generator, cataloguePath}, std::nullopt, true);
        // A generator that gave no result and one that ended with an error are treated alike; its
        // output is shown if there is some.
        if (!made || made->terminationStatus != 0)
            qFatal("the catalogue generator failed: %s", made && made->output ? qPrintable(*made->output) : "");
    }
    if (cataloguePath.isEmpty()) {
        std::fprintf(stderr, "No catalogue: give CATALOGUE.json, TARNOVA_BENCH_CATALOGUE or a generator.\n\n%s",
                     qPrintable(parser.helpText()));
        return 2;
    }

    QList<Cask> casks = readCatalogue(cataloguePath);
    // The makers' metadata gives casks their applications' bundle identifiers;
    // the synthetic bundles carry the same ones.
    for (Cask& cask : casks)
        if (!cask.appNames().isEmpty() || cask.hasPackageArtifact())
            cask.catalogBundleIdentifiers = QStringList{QStringLiteral("com.synthetic.") + cask.token};
    // The bundle identifiers written in here use the same prefix and token as those just given to
    // the casks. The two places must change together, or the bundles would no longer carry their
    // casks' identifiers.
    const Machine machine = makeMachine(root.filePath(QStringLiteral("machine")), casks);
    std::printf("catalogue: %lld casks; machine: %d application bundles, %d Caskroom tokens, %d package receipts, "
                "%d command-line tools; %d runs each\n",
                static_cast<long long>(casks.size()), machine.applicationBundles, machine.caskroomTokens,
                machine.packageReceipts, machine.tools, runs);

    InstallationCatalogRegistration registration;
    // Each run builds the registration anew; the last one feeds the scan request below.
    const double registrationTime = medianOf(runs, [&] { registration = InstallationCatalogRegistration::build(casks); });
    const InstalledSoftwareScanRequest request{{machine.applications, machine.userApplications}, machine.caskroom,
                                               registration.installationCatalog, registration.applicationSignatures,
                                               registration.packageSignatures};
    const InstallationScanEnvironment environment{FileManager::sharedDefaultManager(), machine.toolFolders};

    // Counted by reference from within the scanner's callback, so it has to outlive the scanner.
    int toolRuns = 0;
    const QString pkgutil = machine.pkgutil;
    // The resolver asks for receipts through this callback, which counts each request before
    // starting the fake tool.
    const HomebrewInstallationScanner scanner(PackageReceiptResolver([pkgutil, &toolRuns](const QStringList& arguments) {
        ++toolRuns;
        return PackageReceiptResolver::runPkgutil(pkgutil, arguments);
    }), environment);
    InstallationSnapshot snapshot;
    // The snapshot of the last run is kept: the rescan, the resolver and the printed findings all
    // use it.
    const double fullScan = medianOf(runs, [&] { snapshot = scanner.scanInstallations(request); });
    // Worked out before the rescan, so that no use of the scanner beyond the full scans can enter
    // the count. For example, 357 starts over 7 runs are 51 a scan.
    const int toolRunsPerScan = toolRuns / runs;
    const double rescan = medianOf(runs, [&] { scanner.rescanApplicationsNow(request, snapshot); });

    // Peers: the same scan with the receipt answers read in-process, and one
    // start of the receipt tool, to tell the scan's own cost from process starts.
    const QString receipts = machine.receiptsFolder;
    const HomebrewInstallationScanner inProcess(PackageReceiptResolver([receipts](const QStringList& arguments) {
        // Gives the answers of the fake tool without a process: --pkgs reads .packages, and
        // otherwise the second argument names the file. A file that cannot be opened gives no
        // value, where the tool would exit with 1.
        QFile file(receipts + QLatin1Char('/') + (arguments.value(0) == QLatin1String("--pkgs") ? QStringLiteral(".packages")
                                                                                               : arguments.value(1)));
        return file.open(QIODevice::ReadOnly) ? std::optional(QString::fromUtf8(file.readAll())) : std::nullopt;
    }), environment);
    InstallationSnapshot inProcessSnapshot;
    // Uses the same request and environment as the full scan, so the two differ only in how
    // receipts are read. Its snapshot is kept for the comparison printed below.
    const double inProcessScan = medianOf(runs, [&] { inProcessSnapshot = inProcess.scanInstallations(request); });
    // The part of it that walks the Caskroom.
    const double caskroomWalk = medianOf(runs, [&] {
        HomebrewInstallationScanner::scanCaskroom(machine.caskroom, *environment.fileManager,
                                                  request.applicationDirectories);
    });
    // Three times as many samples as the other measurements, 21 by default. It calls the tool
    // directly, so these starts are not added to the scanner's count.
    const double toolStart = medianOf(runs * 3, [&] {
        PackageReceiptResolver::runPkgutil(machine.pkgutil, {QStringLiteral("--pkgs")});
    });

    // Built on the snapshot from the scan that used the receipt tool, not on the peer's.
    const CaskLocalStateResolver resolver{snapshot, true, false, request.applicationDirectories};
    QHash<QString, CaskLocalState> states;
    const double resolution = medianOf(runs, [&] {
        // A fresh table in each run, so every run does the same work; reserving the room up front
        // keeps repeated growth out of the time.
        QHash<QString, CaskLocalState> resolved;
        resolved.reserve(casks.size());
        for (const Cask& cask : casks)
            resolved.insert(cask.token, resolver.resolve(cask));
        // Hands the table to the outer variable, which leaves the last run's states for the counts
        // below.
        states = std::move(resolved);
    });

    // An ordered map, so the sources print in the same order every time, which a hash would not
    // promise.
    std::map<QString, int> bySource;
    // A state without a source is counted as "not installed". The states are keyed by token, so
    // casks sharing a token count once.
    for (const CaskLocalState& state : std::as_const(states))
        ++bySource[state.installationSource ? rawValue(*state.installationSource) : QStringLiteral("not installed")];
    // "Scans agree" compares the installed casks and the package installations of the two
    // snapshots; applications and tools are not part of it.
    std::printf("found: %lld installed casks (%lld left-overs), %lld applications, %lld package installations, "
                "%lld tools; scans agree: %s\n",
                static_cast<long long>(snapshot.installedCasks.size()),
                static_cast<long long>(snapshot.installationIndex.verifiedZombieTokens.size()),
                static_cast<long long>(snapshot.applications.detectedApplications.size()),
                static_cast<long long>(snapshot.externalPackageInstallations.size()),
                static_cast<long long>(snapshot.externalBinaryPaths.size()),
                inProcessSnapshot.installedCasks == snapshot.installedCasks
                        && inProcessSnapshot.externalPackageInstallations == snapshot.externalPackageInstallations
                    ? "yes"
                    : "no");
    std::printf("states:");
    for (const auto& [source, count] : bySource)
        std::printf(" %s %d;", qPrintable(source), count);
    std::printf("\n\nmedian of %d runs (ms)\n", runs);
    // The goals here and below are only printed beside the figures. Missing one does not change
    // the exit status.
    std::printf("  full scan                                  %9.2f   (goal < 150)\n", fullScan);
    std::printf("    peer: same scan, receipts read in-process %8.2f   (goal < 60)\n", inProcessScan);
    std::printf("      of it the Caskroom walk                 %8.2f\n", caskroomWalk);
    // The time of one start and the starts per scan stand together so that their product can be
    // set against the gap between the two scans above.
    std::printf("    peer: one start of the receipt tool       %8.2f   (the scan starts it %d times)\n", toolStart,
                toolRunsPerScan);
    std::printf("  applications rescan                        %9.2f\n", rescan);
    std::printf("  resolution of all %lld casks                %9.2f   (goal < 20)\n",
                static_cast<long long>(casks.size()), resolution);
    std::printf("  catalogue registration (for reference)     %9.2f\n", registrationTime);
    return 0;
}
