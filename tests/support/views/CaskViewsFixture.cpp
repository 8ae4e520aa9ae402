/*
 * Puts a LocalHomebrewService, its operation store, an icon cache and the view services into one
 * folder, and fills them with sample casks that each show one situation a view can meet. The
 * samples table drives the setup: the constructor turns each row into a Cask and a CaskLocalState
 * under its case name, then puts some of them into the store as operations and gives each an icon
 * or a recorded miss. The small classes at the top answer where the service would otherwise scan,
 * launch or watch applications. Tests then look samples up by case name, or call methods that move
 * the store on to a failure, an adoption question or a Homebrew update. Teardown runs from the
 * users of an object to the object itself.
 */
#include "CaskViewsFixture.h"

#include "catalog/DownloadMetadataProvider.h"
#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"
#include "operations/LocalHomebrewService.h"
#include "support/UserDefaults.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

namespace tarnova::test {

namespace {

// Scans nothing: the samples carry their local states themselves. A scan
// finds what the fixture placed in the Caskroom.
class FixtureScanner final : public InstalledSoftwareScanning {
public:
    // Hands back a copy of next whatever the request asks for. It stays empty until
    // installWithHomebrew() adds to it.
    QCoro::Task<InstallationSnapshot> scan(InstalledSoftwareScanRequest) override { co_return next; }
    QCoro::Task<InstallationSnapshot> rescanApplications(InstalledSoftwareScanRequest,
                                                         InstallationSnapshot previous) override
    {
        // Returns what the caller already had, so a rescan of applications does not pick up
        // changes made to next.
        co_return previous;
    }

    InstallationSnapshot next;
};

class StillActivation final : public ApplicationActivationNotifying {};

class NoLauncher final : public ApplicationLaunching {
public:
    // Finishes at once with an empty result and starts nothing, so a test may use an open button
    // freely.
    QCoro::Task<std::optional<QString>> openApplication(QString) override { co_return std::nullopt; }
};

// Plain C strings let the table be constexpr, and the constructor converts them. The download
// count is display text with its commas already in place and is passed on unparsed. Icon colours
// carry their alpha in the top byte, so even opaque black (0xff000000) would differ from the 0
// that means no icon.
struct Sample {
    const char* caseName;
    const char* token;
    const char* name;
    const char* description;
    const char* version;
    const char* downloads;
    // An icon in this colour; none when 0.
    QRgb icon;
};

// The case names are keys used again in stateOf(), prepareOperations() and askAdoption(). Rename a
// row there as well: a name that is not found gives default values and no error.
constexpr Sample samples[] = {
    {"notInstalled", "firefox", "Mozilla Firefox", "Web browser", "128.0.3", "412,087", 0xffe66000},
    {"installed", "iterm2", "iTerm2", "Terminal emulator as alternative to Apple's Terminal app", "3.5.4", "198,340",
     0xff2d2d2d},
    {"openable", "visual-studio-code", "Microsoft Visual Studio Code", "Open-source code editor", "1.92.1",
     "523,118", 0xff0a7acc},
    {"updateAvailable", "slack", "Slack", "Team communication and collaboration software", "4.39.95", "96,212",
     0xff4a154b},
    {"installingBytes", "obsidian", "Obsidian",
     "Knowledge base that works on top of a local folder of plain text Markdown files", "1.6.7", "61,534", 0xff7c3aed},
    {"indeterminate", "docker", "Docker Desktop", "App to build and share containerised applications", "4.33.0",
     "88,004", 0xff1d91e6},
    {"cancelling", "zoom", "zoom.us", "Video communication and virtual meeting platform", "6.1.6", "70,231",
     0xff2d8cff},
    {"queued", "rectangle", "Rectangle", "Move and resize windows using keyboard shortcuts or snap areas",
     "0.82", "44,160", 0xff3b3b58},
    {"failed", "spotify", "Spotify", "Music streaming service", "1.2.42.290", "80,950", 0xff1db954},
    {"adoptable", "google-chrome", "Google Chrome", "Web browser", "127.0.6533.100", "301,644", 0xff4285f4},
    {"appStore", "telegram", "Telegram", "Messaging app with a focus on speed and security", "11.0", "25,008", 0},
    {"commandLine", "ngrok", "ngrok", "Reverse proxy, secure introspectable tunnels to localhost", "3.13.0",
     "12,790", 0},
    {"zombie", "vlc", "VLC media player", "Multimedia player", "3.0.21", "90,337", 0},
};

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown name, which the caller must check.
const Sample* findSample(const QString& caseName)
{
    for (const Sample& sample : samples)
        if (caseName == QLatin1String(sample.caseName))
            return &sample;
    return nullptr;
}

// Names without a branch, such as "notInstalled", "installingBytes" and "failed", keep a default
// state; what sets the last two apart is the operation in the store.
CaskLocalState stateOf(const QString& caseName)
{
    CaskLocalState state;
    // Fills in what the Homebrew cases share; the two arguments say whether the app can be opened
    // and whether an update waits.
    const auto homebrew = [&](bool canOpen, bool update) {
        state.installationSource = CaskInstallationSource::homebrew;
        state.uninstallAvailability = CaskUninstallAvailability::available();
        state.canOpen = canOpen;
        state.hasAvailableUpdate = update;
    };
    if (caseName == QLatin1String("installed")) {
        homebrew(false, false);
    } else if (caseName == QLatin1String("openable")) {
        homebrew(true, false);
    } else if (caseName == QLatin1String("updateAvailable") || caseName == QLatin1String("queued")) {
        // The queued sample shares this state because prepareOperations() queues an update for it,
        // which calls for an installed app with a newer version.
        homebrew(true, true);
    } else if (caseName == QLatin1String("zombie")) {
        homebrew(false, false);
        state.isZombie = true;
    } else if (caseName == QLatin1String("adoptable")) {
        state.installationSource = CaskInstallationSource::externalApplication;
        // Older than the version in the sample's row, so the adoption plan has two different
        // versions to compare: 126.0.6478.127 on disk and 127.0.6533.100 from Homebrew. The second
        // is repeated below from the table, so change both together.
        state.externalVersion = QStringLiteral("126.0.6478.127");
        state.adoptionPlan = CaskAdoptionPlan::make(CaskAdoptionArtifact::applicationBundle, state.externalVersion,
                                                    QStringLiteral("127.0.6533.100"), std::nullopt);
        state.uninstallAvailability = CaskUninstallAvailability::unavailableUntilAdopted();
        state.canOpen = true;
    } else if (caseName == QLatin1String("appStore")) {
        state.installationSource = CaskInstallationSource::macAppStore;
        state.uninstallAvailability = CaskUninstallAvailability::unavailableFromMacAppStore();
        state.canOpen = true;
    } else if (caseName == QLatin1String("commandLine")) {
        // Only the source and the path are set; opening, updating and uninstalling keep their
        // defaults.
        state.installationSource = CaskInstallationSource::externalExecutable;
        state.externalCLIPath = QStringLiteral("/usr/local/bin/ngrok");
    }
    return state;
}

// A plain icon: a rounded square in the colour with a light ring in it.
QByteArray drawIcon(QRgb colour)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the area outside the square must be cleared
    // before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    // The square spans 8 to 120 of the 128 pixels. The ring is centred at 38 + 26 = 64, and its
    // pen of 12 reaches 6 to either side, so it covers 32 to 96.
    square.addRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    painter.fillPath(square, QColor::fromRgba(colour));
    painter.setPen(QPen(QColor(255, 255, 255, 220), 12));
    painter.drawEllipse(QRectF(38, 38, 52, 52));
    // Painting has to end before the image is saved, and before it goes out of scope while a
    // painter still points to it.
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix from which it could be taken.
    image.save(&buffer, "PNG");
    return data;
}

// Drawn once per process: every fixture stores the same files.
QByteArray drawnIcon(QRgb colour)
{
    // The map has no lock, so icons must be requested from one thread.
    static QHash<QRgb, QByteArray> drawn;
    auto found = drawn.constFind(colour);
    if (found == drawn.cend())
        found = drawn.insert(colour, drawIcon(colour));
    return *found;
}

// The sizes agree with figures elsewhere in the fixture: 126'000'000 is the total of the running
// download in prepareOperations(), and 84'600'000 is the "84.6 MB" in infoRows(). The sample is
// recognised by its token, which the constructor puts into the URL path.
QCoro::Task<std::optional<qint64>> tableSize(QUrl url)
{
    // A larger download for the one sample whose capsule shows bytes.
    co_return url.path().contains(QLatin1String("obsidian")) ? 126'000'000 : 84'600'000;
}

} // namespace

// Waits for each write, so on return the token is settled either way: an image is stored, or a
// miss is recorded for colour 0. Without the miss, a token with no icon would look like one not
// yet tried.
void storeFixtureIcon(IconDiskCache& cache, quint64 generation, const QString& token, QRgb colour)
{
    if (colour)
        cache.store(drawnIcon(colour), token, generation, true).waitForFinished();
    else
        cache.markMiss(token, generation).waitForFinished();
}

// Points the service at paths below the given folder and gives fixed answers for the brew version
// and the permission check. The caller supplies the executor and scanner and may keep its own
// shared pointers to steer them later.
LocalHomebrewDependencies fixtureDependencies(const QString& folder, std::shared_ptr<HomebrewCommandExecuting> executor,
                                              std::shared_ptr<InstalledSoftwareScanning> scanner)
{
    LocalHomebrewDependencies dependencies;
    dependencies.applicationDirectories = QStringList{folder + QStringLiteral("/Applications")};
    dependencies.commandExecutor = std::move(executor);
    dependencies.softwareScanner = std::move(scanner);
    dependencies.applicationLauncher = std::make_shared<NoLauncher>();
    dependencies.askpassProvider
        = askpassProvider([] { return std::optional<QString>(QStringLiteral("/bin/true")); }, folder);
    const QString brew = folder + QStringLiteral("/prefix/bin/brew");
    // The path is captured by value, because the provider is called after this function has
    // returned.
    dependencies.brewBinaryProvider = [brew] { return std::optional<QString>(brew); };
    dependencies.brewVersionProvider = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("4.5.0"); };
    dependencies.applicationActivation = std::make_shared<StillActivation>();
    // Answers "granted" for any path, so the result does not depend on the settings of the machine
    // running the tests.
    dependencies.permissionProbe = [](const std::optional<QString>&) {
        return AppManagementPermission::Assessment{AppManagementPermission::Status::granted,
                                                   AppManagementPermission::Evidence::target};
    };
    return dependencies;
}

// The service keeps a plain pointer to the cache, so the cache must outlive it. All three icon
// sources lead back to the local machine, so a lookup that misses the disk still does not go out
// to a real server.
std::unique_ptr<ImageCacheService> makeFixtureImageCache(IconDiskCache& cache)
{
    return std::make_unique<ImageCacheService>(nullptr, &cache, [] {
        const QString nowhere = QStringLiteral("http://127.0.0.1:9/");
        return IconSources{nowhere, nowhere, nowhere};
    });
}

// The order matters: the service takes the defaults by reference, the image service points to the
// icon cache, and the view services take all of these. The casks must be in place before
// prepareOperations(), which reads tokens and names from them.
CaskViewsFixture::CaskViewsFixture(QObject* parent) : QObject(parent)
{
    defaults_ = std::make_unique<UserDefaults>(dir_.filePath(QStringLiteral("defaults.json")));
    executor_ = std::make_shared<RecordingExecutor>();
    opener_ = std::make_shared<RecordingOpener>();

    // installWithHomebrew() casts this pointer back to FixtureScanner without a check, so it must
    // keep holding that type.
    scanner_ = std::make_shared<FixtureScanner>();
    service_ = std::make_unique<LocalHomebrewService>(*defaults_, fixtureDependencies(dir_.path(), executor_, scanner_));

    iconCache_ = std::make_unique<IconDiskCache>(dir_.filePath(QStringLiteral("icons")));
    // Every icon is on disk or marked missing, so nothing is ever fetched.
    images_ = makeFixtureImageCache(*iconCache_);
    sizes_ = std::make_unique<DownloadMetadataProvider>(&tableSize);
    services_ = std::make_unique<CaskViewServices>(*service_, images_.get(), sizes_.get(), opener_);

    for (const Sample& sample : samples) {
        Cask cask;
        cask.token = QLatin1String(sample.token);
        cask.name = {QString::fromUtf8(sample.name)};
        cask.desc = QString::fromUtf8(sample.description);
        cask.version = QLatin1String(sample.version);
        cask.homepage = QStringLiteral("https://example.com/%1").arg(cask.token);
        // The command line sample is left without a URL, which gives the views a cask with an
        // empty optional; useInfoRowsBuilder() then shows neither URL nor size.
        if (cask.token != QLatin1String("ngrok"))
            cask.url = QStringLiteral("https://downloads.example.com/%1/%2.dmg").arg(cask.token, cask.version);
        cask.sha256 = QStringLiteral("5f1c2a7b9e0d4c3a8b6f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c7b6a5f4e3d2c1b");
        if (cask.token == QLatin1String("ngrok")) {
            ArtifactStanza binary;
            binary.keys = {QStringLiteral("binary")};
            binary.binaryNames = {QStringLiteral("ngrok")};
            cask.artifacts = QList<ArtifactStanza>{binary};
        } else {
            ArtifactStanza app;
            app.keys = {QStringLiteral("app")};
            // The bundle name follows the display name, so "Slack" gives "Slack.app".
            app.appNames = {QString::fromUtf8(sample.name) + QStringLiteral(".app")};
            cask.artifacts = QList<ArtifactStanza>{app};
        }
        casks_.insert(QLatin1String(sample.caseName), cask);
        states_.insert(QLatin1String(sample.caseName), stateOf(QLatin1String(sample.caseName)));
    }
    prepareOperations();
    prepareIcons();
}

CaskViewsFixture::~CaskViewsFixture()
{
    // The views services go first: they follow the service and its store.
    services_.reset();
    sizes_.reset();
    images_.reset();
    // Goes after images_, which holds a pointer to it.
    iconCache_.reset();
    // The defaults are still alive here, since members are destroyed only after this body has run;
    // the service refers to them until this line.
    service_.reset();
    // Work on the pool (an askpass script) may still write into the folder.
    QThreadPool::globalInstance()->waitForDone();
}

QStringList CaskViewsFixture::cases()
{
    QStringList names;
    for (const Sample& sample : samples)
        names.append(QLatin1String(sample.caseName));
    return names;
}

// Gives write access even from a const fixture. The reference is good only as long as service_
// exists.
CaskOperationStore& CaskViewsFixture::store() const
{
    return *service_->operationStore();
}

CaskOperationFailure CaskViewsFixture::sampleFailure()
{
    CaskOperationFailure failure;
    failure.kind = CaskOperationFailure::Kind::brewCommand;
    failure.message = QStringLiteral("It seems there is already an App at '/Applications/Spotify.app'. Adopt it, or "
                                     "replace it with the version Homebrew installs.");
    failure.recoveries = {CaskRecoveryAction::adoptExisting, CaskRecoveryAction::replaceWithHomebrew};
    return failure;
}

// Brings five samples into their operation phases. Three go through start(); the queued and failed
// ones get their event directly, so their tokens do not enter the executor's running set.
void CaskViewsFixture::prepareOperations()
{
    CaskOperationStore& operations = store();
    // Records an operation on both sides, as an event in the store and as a token in the
    // executor's running set, and returns the token for follow-up events. Without byte counts both
    // optionals stay empty.
    const auto start = [&](const QString& caseName, CaskAction action, CaskOperationPhase phase,
                           std::optional<qint64> done = std::nullopt, std::optional<qint64> total = std::nullopt) {
        const QString token = casks_.value(caseName).token;
        CaskOperationProgress progress = fixtureProgress(token, action, phase, done, total);
        progress.displayName = casks_.value(caseName).displayName();
        operations.apply(CaskOperationEvent::start(progress, true), token);
        executor_->running.insert(token);
        return token;
    };
    // 48.3 of 126 million bytes puts the bar at about 38 percent.
    start(QStringLiteral("installingBytes"), CaskAction::installing, CaskOperationPhase::downloading, 48'300'000,
          126'000'000);
    start(QStringLiteral("indeterminate"), CaskAction::installing, CaskOperationPhase::checkingDownload);
    const QString cancelling
        = start(QStringLiteral("cancelling"), CaskAction::installing, CaskOperationPhase::downloading, 5, 20);
    // Cancellation is asked for only after the start event, because it applies to an operation
    // that is already there, here at 5 of 20 or a quarter done.
    operations.apply(CaskOperationEvent::requestCancellation(), cancelling);
    operations.apply(CaskOperationEvent::queue(CaskAction::updating), casks_.value(QStringLiteral("queued")).token);
    operations.apply(CaskOperationEvent::fail(sampleFailure()), casks_.value(QStringLiteral("failed")).token);
}

// The generation is read once and used for the whole table, and each icon is waited for in turn,
// so the cache is complete when the constructor returns.
void CaskViewsFixture::prepareIcons()
{
    // The cache works on its own thread, so waiting here blocks nothing it needs.
    const quint64 generation = iconCache_->generation().result();
    for (const Sample& sample : samples)
        storeFixtureIcon(*iconCache_, generation, QLatin1String(sample.token), sample.icon);
}

// Replaces whatever operation the sample has with a failure. The long form joins 24 lines into one
// message, for layouts that must clip or scroll, and offers other recoveries than the short one.
void CaskViewsFixture::fail(const QString& caseName, bool longMessage)
{
    CaskOperationFailure failure = sampleFailure();
    if (longMessage) {
        QStringList lines;
        for (int line = 1; line <= 24; ++line)
            lines.append(QStringLiteral("==> Step %1 of the installer wrote this line to its log").arg(line));
        failure.message = lines.join(QLatin1Char('\n'));
        failure.recoveries = {CaskRecoveryAction::repairAndReinstall, CaskRecoveryAction::forceUninstall};
    }
    const QString token = casks_.value(caseName).token;
    // Cleared first, so that the failure does not build on an earlier operation of the same token.
    store().apply(CaskOperationEvent::clear(), token);
    store().apply(CaskOperationEvent::fail(failure), token);
}

// Prefers the request the service makes itself. If that is empty, one is built from the sample's
// own state, which relies on stateOf() having given "adoptable" a plan: the optional is
// dereferenced unchecked.
void CaskViewsFixture::askAdoption()
{
    const QString token = casks_.value(QStringLiteral("adoptable")).token;
    const std::optional<CaskAdoptionRequest> request
        = service_->adoptionRequest(casks_.value(QStringLiteral("adoptable")), CaskAdoptionIntent::planned);
    CaskAdoptionRequest asked = request ? *request
                                        : CaskAdoptionRequest::make(casks_.value(QStringLiteral("adoptable")),
                                                                    CaskAdoptionIntent::planned,
                                                                    *states_.value(QStringLiteral("adoptable")).adoptionPlan);
    store().apply(CaskOperationEvent::awaitAdoption(asked), token);
}

// An unknown name gives a default Cask and not an error, so a mistyped case shows up as empty
// fields.
Cask CaskViewsFixture::sample(const QString& caseName) const
{
    return casks_.value(caseName);
}

QVariant CaskViewsFixture::cask(const QString& caseName) const
{
    return QVariant::fromValue(casks_.value(caseName));
}

QVariant CaskViewsFixture::localState(const QString& caseName) const
{
    return QVariant::fromValue(states_.value(caseName));
}

QString CaskViewsFixture::downloads(const QString& caseName) const
{
    const Sample* found = findSample(caseName);
    return found ? QLatin1String(found->downloads) : QString();
}

CaskEntry CaskViewsFixture::entry(const QString& caseName) const
{
    // Stays empty for an unknown name, which differs from a known sample whose state merely holds
    // defaults.
    std::optional<CaskLocalState> state;
    if (states_.contains(caseName))
        state = states_.value(caseName);
    return {casks_.value(caseName), state, downloads(caseName), QStringLiteral("productivity"),
            QStringLiteral("Productivity"), {}};
}

// Keeps the given order, and a name listed twice gives two entries.
CaskEntryList* CaskViewsFixture::entries(const QStringList& caseNames)
{
    QList<CaskEntry> list;
    for (const QString& caseName : caseNames)
        list.append(entry(caseName));
    return listOf(list);
}

// Builds a list of one entry from a loose map, so a test can set single fields. Missing keys leave
// their field empty, and a name replaces the cask's own only if it is not empty.
CaskEntryList* CaskViewsFixture::entryList(const QVariantMap& fields)
{
    CaskEntry entry;
    entry.cask = fields.value(QStringLiteral("cask")).value<Cask>();
    const QString name = fields.value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        entry.cask.name = {name};
    const QVariant state = fields.value(QStringLiteral("localState"));
    // The type is compared first because value() would turn a missing or foreign variant into a
    // default state, and the entry would then seem to have one.
    if (state.metaType() == QMetaType::fromType<CaskLocalState>())
        entry.localState = state.value<CaskLocalState>();
    entry.downloads = fields.value(QStringLiteral("downloads")).toString();
    entry.categoryId = fields.value(QStringLiteral("categoryId")).toString();
    entry.categoryName = fields.value(QStringLiteral("categoryName")).toString();
    entry.subcategoryNames = fields.value(QStringLiteral("subcategoryNames")).toStringList();
    return listOf({entry});
}

// Makes a new list on every call, so lists handed out earlier keep their contents.
FixtureCaskEntries* CaskViewsFixture::listOf(const QList<CaskEntry>& entries)
{
    auto* list = new FixtureCaskEntries(this);
    for (const CaskEntry& entry : entries)
        list->append(entry);
    return list;
}

// Fixed rows for views that take plain maps. The link key is left out when there is no link, so
// the ngrok sample has an empty URL row without one.
QVariantList CaskViewsFixture::infoRows(const QString& caseName) const
{
    const Cask cask = casks_.value(caseName);
    const auto row = [](const QString& property, const QString& value, const QString& link = {}) {
        QVariantMap map{{QStringLiteral("property"), property}, {QStringLiteral("value"), value}};
        if (!link.isEmpty())
            map.insert(QStringLiteral("link"), link);
        return QVariant(map);
    };
    return {row(QStringLiteral("Token"), cask.token),
            row(QStringLiteral("Homepage"), cask.homepage, cask.homepage),
            row(QStringLiteral("URL"), cask.url.value_or(QString()), cask.url.value_or(QString())),
            row(QStringLiteral("SHA"), cask.sha256.value_or(QString())),
            row(QStringLiteral("Download Size"), QStringLiteral("84.6 MB")),
            row(QStringLiteral("Main Category"), QStringLiteral("Productivity"))};
}

// Installs a builder that works from live input, unlike the fixed infoRows(). It captures nothing,
// so it does not depend on the fixture's lifetime.
void CaskViewsFixture::useInfoRowsBuilder()
{
    services_->setInfoRowsBuilder([](const CaskInfoInput& input) {
        QList<CaskInfoRowValue> rows;
        rows.append({QStringLiteral("Token"), input.cask.token, std::nullopt});
        rows.append({QStringLiteral("Homepage"), input.cask.homepage, input.cask.homepage});
        if (input.cask.url) {
            rows.append({QStringLiteral("URL"), *input.cask.url, *input.cask.url});
            // The size has three stages: no answer yet reads "Loading…", an answer without bytes
            // reads "Unknown", and a number is formatted in SI units with one decimal. The C
            // locale keeps the text the same on any machine, so 84'600'000 gives "84.6 MB".
            QString size = QStringLiteral("Loading…");
            if (input.downloadSize)
                size = input.downloadSize->bytes() ? QLocale::c().formattedDataSize(*input.downloadSize->bytes(), 1,
                                                                                    QLocale::DataSizeSIFormat)
                                                   : QStringLiteral("Unknown");
            rows.append({QStringLiteral("Download Size"), size, std::nullopt});
        }
        if (input.actionPresentation.localState.installationSource)
            rows.append({QStringLiteral("Installed Via"),
                         rawValue(*input.actionPresentation.localState.installationSource), std::nullopt});
        if (input.category)
            rows.append({QStringLiteral("Main Category"), input.category->mainName, std::nullopt});
        return rows;
    });
}

// Takes the name by value, so the coroutine owns it across the suspension. The cask is added to
// the next scan result before the refresh, which is what lets the service find it; the fixture
// must live until the task is done.
QCoro::Task<> CaskViewsFixture::installWithHomebrew(QString caseName)
{
    LocalCaskInstallation installation;
    installation.token = casks_.value(caseName).token;
    installation.installedVersion = casks_.value(caseName).version;
    static_cast<FixtureScanner&>(*scanner_).next.installedCasks.insert(installation.token, installation);
    co_await service_->refresh();
}

// Queues the update under a token that belongs to no sample, so the samples keep their own
// operations.
void CaskViewsFixture::blockWithHomebrewUpdate()
{
    store().apply(CaskOperationEvent::queue(CaskAction::updatingHomebrew), QStringLiteral("tarnova-homebrew"));
}

} // namespace tarnova::test
