#pragma once

#include "OperationFixture.h"

#include "operations/LocalHomebrewDependencies.h"
#include "views/cask/CaskEntry.h"
#include "views/cask/CaskViewServices.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnova {
class DownloadMetadataProvider;
class IconDiskCache;
class ImageCacheService;
class InstalledSoftwareScanning;
class LocalHomebrewService;
class UserDefaults;
} // namespace tarnova

namespace tarnova::test {

// Stores a drawn icon (a rounded square in `colour` with a light ring) for
// the token, or, for colour 0, marks the token as having none; so that the
// views never fetch one.
void storeFixtureIcon(IconDiskCache& cache, quint64 generation, const QString& token, QRgb colour);

// What a fixture's local Homebrew service runs on: applications in
// <folder>/Applications, `brew` (4.5.0) at <folder>/prefix/bin/brew run
// through `executor`, scans by `scanner`, askpass scripts in the folder, App
// Management permission granted; it launches nothing and the application
// never becomes active.
LocalHomebrewDependencies fixtureDependencies(const QString& folder, std::shared_ptr<HomebrewCommandExecuting> executor,
                                              std::shared_ptr<InstalledSoftwareScanning> scanner);

// An icon loader over the cache that never reaches the network.
std::unique_ptr<ImageCacheService> makeFixtureImageCache(IconDiskCache& cache);

// Opens nothing; notes what it was asked to open.
class RecordingOpener final : public ExternalOpening {
public:
    void openWebPage(const QUrl& address) override { webPages.append(address); }
    void openAppManagementSettings() override { ++appManagementSettings; }

    QList<QUrl> webPages;
    int appManagementSettings = 0;
};

// A list of sample entries for cards and rows that read theirs by index.
class FixtureCaskEntries : public CaskEntryList {
    Q_OBJECT
public:
    using CaskEntryList::CaskEntryList;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(entries_.size()); }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    const CaskEntry* caskEntry(int index) const override
    {
        return index >= 0 && index < entries_.size() ? &entries_.at(index) : nullptr;
    }
    // Replaces the entry at `index`, as a list given other casks does.
    void setEntry(int index, const CaskEntry& entry)
    {
        entries_[index] = entry;
        Q_EMIT entriesChanged(index, index);
    }
    void append(const CaskEntry& entry) { entries_.append(entry); }

private:
    QList<CaskEntry> entries_;
};

// A real local Homebrew service over a temporary folder whose `brew` runs
// are recorded and exit at once, with its cask views services: an icon cache
// on disk holding drawn icons (or a miss for casks without one, so nothing is
// fetched), a size probe that answers from a table, and sample casks in every
// state a card or a row can show.
class CaskViewsFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskViewServices* services READ services CONSTANT)
    Q_PROPERTY(QStringList cases READ cases CONSTANT)
public:
    explicit CaskViewsFixture(QObject* parent = nullptr);
    ~CaskViewsFixture() override;

    // "notInstalled", "installed", "openable", "updateAvailable",
    // "installingBytes", "indeterminate", "cancelling", "queued", "failed",
    // "adoptable", "appStore", "commandLine", "zombie".
    static QStringList cases();

    // The sample cask of a case, as QML holds it.
    Q_INVOKABLE QVariant cask(const QString& caseName) const;
    // Its local state, as a list would hand it over; empty when the service resolves it.
    Q_INVOKABLE QVariant localState(const QString& caseName) const;
    Q_INVOKABLE QString downloads(const QString& caseName) const;
    // The entry of a case as a list hands it over, in the "productivity" category.
    CaskEntry entry(const QString& caseName) const;
    // A list of the cases' entries, owned by the fixture.
    Q_INVOKABLE tarnova::CaskEntryList* entries(const QStringList& caseNames);
    // A list of the one entry `fields` lays out: "cask" and "localState" as
    // cask() and localState() give them (none when left out), "name" in place
    // of the cask's own, "downloads", "categoryId", "categoryName" and
    // "subcategoryNames"; owned by the fixture.
    Q_INVOKABLE tarnova::CaskEntryList* entryList(const QVariantMap& fields);
    // A list of these entries, owned by the fixture.
    FixtureCaskEntries* listOf(const QList<CaskEntry>& entries);
    // Information rows as a catalogue would set them.
    Q_INVOKABLE QVariantList infoRows(const QString& caseName) const;
    // Holds every cask action back as a Homebrew update does.
    Q_INVOKABLE void blockWithHomebrewUpdate();
    // Builds the popover's rows from what the popover gathers, as the catalogue will.
    Q_INVOKABLE void useInfoRowsBuilder();

    CaskViewServices* services() const { return services_.get(); }
    LocalHomebrewService& service() const { return *service_; }
    CaskOperationStore& store() const;
    RecordingExecutor& executor() const { return *executor_; }
    RecordingOpener& opener() const { return *opener_; }

    // The sample cask of a case.
    Cask sample(const QString& caseName) const;
    // The failure the "failed" case carries.
    static CaskOperationFailure sampleFailure();

    // Fails the case's cask again, so that views on screen tell of it; a
    // long message fills the alert's scrolling box.
    Q_INVOKABLE void fail(const QString& caseName, bool longMessage = false);
    // Asks whether to adopt the "adoptable" sample.
    Q_INVOKABLE void askAdoption();
    // Puts the case's cask into the Caskroom and lets the service scan again.
    QCoro::Task<> installWithHomebrew(QString caseName);

private:
    void prepareIcons();
    void prepareOperations();

    QTemporaryDir dir_;
    std::unique_ptr<UserDefaults> defaults_;
    std::shared_ptr<RecordingExecutor> executor_;
    std::shared_ptr<RecordingOpener> opener_;
    std::shared_ptr<InstalledSoftwareScanning> scanner_;
    std::unique_ptr<LocalHomebrewService> service_;
    std::unique_ptr<IconDiskCache> iconCache_;
    std::unique_ptr<ImageCacheService> images_;
    std::unique_ptr<DownloadMetadataProvider> sizes_;
    std::unique_ptr<CaskViewServices> services_;
    QHash<QString, Cask> casks_;
    QHash<QString, CaskLocalState> states_;
};

} // namespace tarnova::test
