/*
 * Tests the C++ models behind the cask views directly, with no QML loaded. Operation events go
 * into the fixture's store, and the effects are read from the alert center, the recorded opener
 * and executor, and the models' own signals. An alert can be presented only after host() has
 * registered an active window's content item, so when a test calls host() is part of what it
 * checks. The icon tests use a static count of loads in flight, and so compare with a number taken
 * beforehand.
 */
#include "CaskViewsFixture.h"
#include "PoolHold.h"
#include "StallingServer.h"
#include "TaskWaiting.h"
#include "ViewTestSupport.h"

#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"
#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"
#include "views/cask/CaskIconLoader.h"
#include "views/cask/CaskInfoModel.h"
#include "views/cask/CaskActionsModel.h"
#include "views/cask/CaskItemModel.h"
#include "views/design/ExternalOpening.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// The objects behind the cask views, over a real local Homebrew service:
// when the alert center asks, what the popover's rows are made of and which
// links open, and how an icon loads.
class tst_CaskViewModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void presenterFollowsItsListEntry();
    void presenterHandsItsCaskOn();
    void failureAlreadyThereWaitsForItsNextComing();
    void adoptionIsAskedAtOnce();
    void alertWhoseStateMovedOnIsDropped();
    void uninstallNeedsAnActiveWindow();
    void permissionOpensSettingsAndKeepsWaiting();
    void declineClearsTheFailure();
    void missingHomebrewPointsToItsWebsite();
    void popoverRowsComeFromTheBuilderWithTheProbedSize();
    void popoverRowsSetFromOutside();
    void closedPopoverBuildsItsRowsOnOpening();
    void onlyWebLinksOpen_data();
    void onlyWebLinksOpen();
    void iconLoads_data();
    void iconLoads();
    void aViewShowsOnlyItsOwnCasksImage_data();
    void aViewShowsOnlyItsOwnCasksImage();
    void loadUnderWayEndsWithTheImageCache();
    void aLoadWhoseViewGoesIsDropped_data();
    void aLoadWhoseViewGoesIsDropped();

private:
    // A host window that is the active one.
    void host();
    // Dereferences without a check, so it may be used only between init() and cleanup(), while the
    // fixture is alive.
    CaskAlertCenter& alerts() const { return *fixture_->services()->alerts(); }
    // A view of the case's cask on screen.
    std::unique_ptr<CaskItemModel> onScreen(const QString& caseName);

    // Members are destroyed in reverse order of declaration, so this one outlives the fixture and
    // the window even where cleanup() did not run. Keep it first.
    std::unique_ptr<ScopedAppearance> appearance_;
    std::unique_ptr<CaskViewsFixture> fixture_;
    // Null until host() runs. A test that wants the "no active window" case simply leaves it so.
    std::unique_ptr<QQuickWindow> window_;
};

// Qt Test calls this before each test function and each data row, so no store state, recorded
// request or alert carries over from one row to the next.
void tst_CaskViewModels::init()
{
    appearance_ = std::make_unique<ScopedAppearance>();
    fixture_ = std::make_unique<CaskViewsFixture>();
}

// Runs after each function or row, also when a check in it failed. The window goes before the
// fixture because its content item was registered as a host with the alert center, which is
// reached through the fixture's services.
void tst_CaskViewModels::cleanup()
{
    window_.reset();
    fixture_.reset();
    appearance_.reset();
}

// The host is registered after the window has become active, so an alert asked for afterwards can
// show at once. If the window never becomes active, the check fails and leaves only this helper;
// the calling test goes on without a host.
void tst_CaskViewModels::host()
{
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(200, 200);
    window_->show();
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    alerts().addHost(window_->contentItem());
}

// Takes a sample name, not a token: the sample "failed" is the cask with the token "spotify". The
// returned model is the view as far as the alert center is concerned, so a test has to keep it in
// a variable for as long as the cask should count as on screen, even if it never reads it.
std::unique_ptr<CaskItemModel> tst_CaskViewModels::onScreen(const QString& caseName)
{
    auto model = std::make_unique<CaskItemModel>();
    model->setServices(fixture_->services());
    model->setList(fixture_->listOf({CaskEntry{fixture_->sample(caseName)}}));
    model->setIndex(0);
    return model;
}

// Checks that the presenter reads its entry through list and index, and signals just the
// properties whose value differs. Both the index and the entry under it can change, and each way
// has to reach the view.
void tst_CaskViewModels::presenterFollowsItsListEntry()
{
    // The unchecked cast gives access to setEntry(), which replaces an entry in place. It relies
    // on entries() handing out a FixtureCaskEntries.
    auto* list = static_cast<FixtureCaskEntries*>(
        fixture_->entries({QStringLiteral("notInstalled"), QStringLiteral("installed")}));
    CaskItemModel presenter;
    presenter.setServices(fixture_->services());
    presenter.setList(list);
    presenter.setIndex(0);
    QCOMPARE(presenter.token(), QStringLiteral("firefox"));
    QCOMPARE(presenter.categoryName(), QStringLiteral("Productivity"));
    QVERIFY(!presenter.isHomebrewInstalled());

    // The spies are made after the first setIndex(), so the signals of the initial fill are not
    // counted and the switch to index 1 has to give exactly one.
    QSignalSpy names(&presenter, &CaskItemModel::displayNameChanged);
    QSignalSpy subtitles(&presenter, &CaskItemModel::subtitleChanged);
    QSignalSpy categories(&presenter, &CaskItemModel::categoryNameChanged);
    QSignalSpy states(&presenter, &CaskItemModel::stateChanged);
    presenter.setIndex(1);
    QCOMPARE(presenter.displayName(), QStringLiteral("iTerm2"));
    QVERIFY(presenter.isHomebrewInstalled());
    QCOMPARE(names.count(), 1);
    QCOMPARE(subtitles.count(), 1);
    QCOMPARE(states.count(), 1);
    // The same category in both: nothing to draw anew.
    QCOMPARE(categories.count(), 0);

    // Another entry where it reads: shown at once; elsewhere: nothing moves.
    list->setEntry(0, fixture_->entry(QStringLiteral("openable")));
    // The presenter reads index 1, so a new entry at index 0 must leave the count at 1.
    QCOMPARE(names.count(), 1);
    list->setEntry(1, fixture_->entry(QStringLiteral("updateAvailable")));
    QCOMPARE(presenter.token(), QStringLiteral("slack"));
    QCOMPARE(names.count(), 2);
    // The same entry again changes nothing.
    list->setEntry(1, fixture_->entry(QStringLiteral("updateAvailable")));
    QCOMPARE(names.count(), 2);
    QCOMPARE(subtitles.count(), 2);

    // An index past the end keeps what is shown until the card goes.
    presenter.setIndex(5);
    QCOMPARE(presenter.token(), QStringLiteral("slack"));
}

// A change travels from the list through the item presenter to the actions model. The list entry
// is replaced below, and the actions model, which was never told, must then report the cask iterm2
// together with its local state.
void tst_CaskViewModels::presenterHandsItsCaskOn()
{
    FixtureCaskEntries* list = fixture_->listOf({CaskEntry{fixture_->sample(QStringLiteral("notInstalled"))}});
    CaskItemModel presenter;
    presenter.setServices(fixture_->services());
    presenter.setList(list);
    presenter.setIndex(0);
    CaskActionsModel actions;
    actions.setServices(fixture_->services());
    actions.setItem(&presenter);
    // Its own cask is not read while it follows the presenter.
    actions.setCask(fixture_->cask(QStringLiteral("installed")));
    // The first action is still Install, which belongs to the list's "notInstalled" entry; had the
    // direct setCask() been read, it would belong to an installed cask.
    QCOMPARE(actions.data(actions.index(0), CaskActionsModel::NameRole).toString(), QStringLiteral("action.install"));

    list->setEntry(0, fixture_->entry(QStringLiteral("installed")));
    QCOMPARE(actions.cask().value<Cask>().token, QStringLiteral("iterm2"));
    QCOMPARE(actions.localState(), fixture_->localState(QStringLiteral("installed")));
}

// A failure is presented when it arrives, not because it is in the store when a view appears.
// Otherwise, scrolling to a cask that failed earlier would bring up its alert.
void tst_CaskViewModels::failureAlreadyThereWaitsForItsNextComing()
{
    host();
    // The "failed" sample has failed before its view came on screen.
    const auto view = onScreen(QStringLiteral("failed"));
    QVERIFY(!alerts().isPresenting());
    // Moves the state away from the old failure, so the one applied next is a new arrival.
    fixture_->store().apply(CaskOperationEvent::queue(CaskAction::installing), QStringLiteral("spotify"));
    fixture_->store().apply(CaskOperationEvent::fail(CaskViewsFixture::sampleFailure()), QStringLiteral("spotify"));
    QVERIFY(alerts().isPresenting());
    QCOMPARE(alerts().presentedToken(), QStringLiteral("spotify"));
    QCOMPARE(alerts().title(), QStringLiteral("Spotify Failed"));
    QCOMPARE(alerts().presentingHost(), window_->contentItem());
}

// The opposite of a failure: an adoption question that was in the store before the view existed is
// presented as soon as the view is on screen, since the operation waits for the answer.
void tst_CaskViewModels::adoptionIsAskedAtOnce()
{
    host();
    fixture_->askAdoption();
    QVERIFY(!alerts().isPresenting());
    const auto view = onScreen(QStringLiteral("adoptable"));
    QCOMPARE(alerts().kind(), QStringLiteral("adoption"));
    // std::get throws if the state is of another kind; it holds here because askAdoption() has
    // just put the question there and nothing has answered it.
    const CaskAdoptionRequest asked
        = std::get<CaskOperationState::AwaitingAdoption>(fixture_->store().state(QStringLiteral("google-chrome"))->value)
              .request;
    QCOMPARE(alerts().presentedContent(), adoptionAlert(asked));

    // Confirming clears the question first; the retry comes after.
    QStringList states;
    // The box is watched before the answer is given, so the list holds every state in the order it
    // came. Its first entry must be "none", the cleared question. With no change at all, value(0)
    // gives an empty string and the comparison fails instead of reading past the end.
    CaskOperationBox* box = fixture_->store().box(QStringLiteral("google-chrome"));
    connect(box, &CaskOperationBox::stateChanged, this,
            [&] { states.append(box->state() ? QString::number(box->state()->value.index()) : QStringLiteral("none")); });
    QSignalSpy rescanned(&fixture_->service(), &LocalHomebrewService::installationSnapshotChanged);
    // What an index means depends on the alert: here 1 confirms, while in the permission alert
    // with its two answers 1 is Cancel.
    alerts().choose(1);
    QCOMPARE(states.value(0), QStringLiteral("none"));
    // The retry looks at the machine again before it goes on.
    QTRY_COMPARE(rescanned.count(), 1);
}

// A waiting alert is tied to the state that caused it. Queuing the cask again takes the pending
// count from 1 to 0, so when host() runs at last there is nothing left to present.
void tst_CaskViewModels::alertWhoseStateMovedOnIsDropped()
{
    // No active window: the failure waits.
    const auto view = onScreen(QStringLiteral("notInstalled"));
    fixture_->store().apply(CaskOperationEvent::fail(CaskViewsFixture::sampleFailure()), QStringLiteral("firefox"));
    QCOMPARE(alerts().pendingCount(), 1);
    // The user tried again meanwhile.
    fixture_->store().apply(CaskOperationEvent::queue(CaskAction::installing), QStringLiteral("firefox"));
    QCOMPARE(alerts().pendingCount(), 0);
    host();
    QVERIFY(!alerts().isPresenting());
}

// Unlike a failure, an uninstall request made without an active window is not kept: the pending
// count stays 0 and nothing appears once a window is there. A confirmation that popped up later
// would no longer belong to the user's click.
void tst_CaskViewModels::uninstallNeedsAnActiveWindow()
{
    const auto view = onScreen(QStringLiteral("installed"));
    view->requestUninstall();
    QCOMPARE(alerts().pendingCount(), 0);
    host();
    QVERIFY(!alerts().isPresenting());
    view->requestUninstall();
    QCOMPARE(alerts().kind(), QStringLiteral("uninstallConfirmation"));
    QCOMPARE(alerts().command(), QStringLiteral("brew uninstall --cask iterm2"));
    // The alert on screen is declined so that the next request builds a new one; with the setting
    // on, its command ends in --zap and its message changes too.
    fixture_->service().setZapOnUninstall(true);
    alerts().decline();
    view->requestUninstall();
    QCOMPARE(alerts().command(), QStringLiteral("brew uninstall --cask iterm2 --zap"));
    QCOMPARE(alerts().message(), localized(QStringLiteral("alert.uninstall.zap")));
}

// There are two ways through, depending on whether the system has app management settings. With
// them, answer 0 opens the settings and closes the alert but leaves the state waiting; without
// them, answer 0 only ends the wait. The test returns early in the second case.
void tst_CaskViewModels::permissionOpensSettingsAndKeepsWaiting()
{
    host();
    const auto view = onScreen(QStringLiteral("adoptable"));
    const Cask chrome = fixture_->sample(QStringLiteral("adoptable"));
    // The adoption plan is dereferenced unchecked, so the "adoptable" sample has to keep a local
    // state that carries one.
    const CaskAdoptionRequest request = CaskAdoptionRequest::make(
        chrome, CaskAdoptionIntent::planned,
        *fixture_->localState(QStringLiteral("adoptable")).value<CaskLocalState>().adoptionPlan);
    fixture_->store().apply(CaskOperationEvent::awaitPermission(request), chrome.token);
    QCOMPARE(alerts().kind(), QStringLiteral("permission"));
    QCOMPARE(alerts().title(), QStringLiteral("Permission Needed"));
    if (!systemHasAppManagementSettings()) {
        // Nothing here to open: the alert's one button closes it and ends the wait.
        alerts().choose(0);
        QCOMPARE(fixture_->opener().appManagementSettings, 0);
        QVERIFY(!fixture_->store().state(chrome.token));
        return;
    }
    alerts().choose(0);
    QCOMPARE(fixture_->opener().appManagementSettings, 1);
    QVERIFY(fixture_->store().state(chrome.token));
    QVERIFY(!alerts().isPresenting());

    // Asked again when the state comes anew; Cancel clears it.
    fixture_->store().apply(CaskOperationEvent::clear(), chrome.token);
    fixture_->store().apply(CaskOperationEvent::awaitPermission(request), chrome.token);
    QCOMPARE(alerts().kind(), QStringLiteral("permission"));
    alerts().choose(1);
    QVERIFY(!fixture_->store().state(chrome.token));
}

// Declining removes the failed state from the store and nothing more: no brew request may be
// recorded.
void tst_CaskViewModels::declineClearsTheFailure()
{
    host();
    const auto view = onScreen(QStringLiteral("notInstalled"));
    fixture_->store().apply(CaskOperationEvent::fail(CaskViewsFixture::sampleFailure()), QStringLiteral("firefox"));
    QCOMPARE(alerts().kind(), QStringLiteral("failure"));
    alerts().decline();
    QVERIFY(!fixture_->store().state(QStringLiteral("firefox")));
    QVERIFY(fixture_->executor().requests.isEmpty());
    QVERIFY(!alerts().isPresenting());
}

// The failure's kind picks the alert. homebrewMissingAlert() takes no argument, so the message set
// here does not shape what is shown. Its first answer opens the website and clears the failure as
// well.
void tst_CaskViewModels::missingHomebrewPointsToItsWebsite()
{
    host();
    const auto view = onScreen(QStringLiteral("notInstalled"));
    CaskOperationFailure missing;
    missing.kind = CaskOperationFailure::Kind::homebrewMissing;
    missing.message = QStringLiteral("Couldn't locate the brew binary.");
    fixture_->store().apply(CaskOperationEvent::fail(missing), QStringLiteral("firefox"));
    QCOMPARE(alerts().presentedContent(), homebrewMissingAlert());
    alerts().choose(0);
    QCOMPARE(fixture_->opener().webPages, QList<QUrl>{QUrl(QStringLiteral("https://brew.sh"))});
    QVERIFY(!fixture_->store().state(QStringLiteral("firefox")));
}

namespace {

// Finds the row by its English label. Without such a row it returns an empty string, which matches
// none of the texts the tests compare with, so a missing row cannot pass as a loading one.
QString sizeRow(const CaskInfoModel& model)
{
    for (const CaskInfoRowValue& row : model.shownRows())
        if (row.property == QLatin1String("Download Size"))
            return row.value;
    return {};
}

} // namespace

// The size goes from a placeholder to the probed value, and back to the placeholder when it is
// forgotten. Rows are built again from the model's input each time, so the tests read the size
// from the row rather than from the probe.
void tst_CaskViewModels::popoverRowsComeFromTheBuilderWithTheProbedSize()
{
    fixture_->useInfoRowsBuilder();
    CaskInfoModel model;
    model.setServices(fixture_->services());
    model.setCask(fixture_->cask(QStringLiteral("installingBytes")));
    model.setCategoryId(QStringLiteral("productivity"));
    model.setCategoryName(QStringLiteral("Productivity"));
    QCOMPARE(model.input()->category->mainName, QStringLiteral("Productivity"));
    QCOMPARE(sizeRow(model), QStringLiteral("Loading…"));

    QSignalSpy sized(&model, &CaskInfoModel::downloadSizeChanged);
    model.loadDownloadSize();
    QTRY_COMPARE(sizeRow(model), QStringLiteral("126.0 MB"));
    // Once per opening.
    model.loadDownloadSize();
    QCOMPARE(sized.count(), 1);
    // The next opening asks again.
    model.forgetDownloadSize();
    QCOMPARE(sizeRow(model), QStringLiteral("Loading…"));
    model.loadDownloadSize();
    QTRY_COMPARE(sizeRow(model), QStringLiteral("126.0 MB"));

    // A cask without a download address has an unknown size; rows follow the service.
    model.setCask(fixture_->cask(QStringLiteral("commandLine")));
    model.loadDownloadSize();
    // hasDownloadSize() tells that the probe has answered, not that a size is known: here it turns
    // true with the result unknown(). The unknown result also shows that setCask() let go of the
    // first cask's 126.0 MB.
    QTRY_COMPARE(model.hasDownloadSize(), true);
    QCOMPARE(model.input()->downloadSize, DownloadSizeResult::unknown());
}

// No rows builder is installed here; the rows come from setRows() and are used as given. Row 0 has
// no link and row 1, the homepage, has one.
void tst_CaskViewModels::popoverRowsSetFromOutside()
{
    CaskInfoModel model;
    model.setServices(fixture_->services());
    model.setCask(fixture_->cask(QStringLiteral("notInstalled")));
    model.setRows(fixture_->infoRows(QStringLiteral("notInstalled")));
    QCOMPARE(model.rowCount(), 6);
    const QModelIndex homepage = model.index(1);
    QCOMPARE(homepage.data(CaskInfoModel::PropertyRole).toString(), QStringLiteral("Homepage"));
    QCOMPARE(homepage.data(CaskInfoModel::HasLinkRole).toBool(), true);
    QCOMPARE(model.index(0).data(CaskInfoModel::HasLinkRole).toBool(), false);
    // Read out, a value says what it is.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data(CaskInfoModel::SpokenRole).toString(),
                 index.data(CaskInfoModel::PropertyRole).toString() + QStringLiteral(": ")
                     + index.data(CaskInfoModel::ValueRole).toString());
    }
}

// A closed popover costs no row building. It is made inactive before it gets services and cask, so
// both leave it with 0 rows; becoming active then builds them from the current input.
void tst_CaskViewModels::closedPopoverBuildsItsRowsOnOpening()
{
    fixture_->useInfoRowsBuilder();
    CaskInfoModel model;
    model.setActive(false);
    model.setServices(fixture_->services());
    model.setCask(fixture_->cask(QStringLiteral("notInstalled")));
    QCOMPARE(model.rowCount(), 0);

    model.setActive(true);
    const QList<CaskInfoRowValue> notInstalled = model.shownRows();
    QVERIFY(!notInstalled.isEmpty());
    QCOMPARE(notInstalled, model.services()->infoRowsBuilder()(*model.input()));

    // Closed again, another cask leaves the rows alone until the next opening shows its own.
    model.setActive(false);
    // Made while the model is inactive, so it shows that the cask change itself resets nothing (0)
    // and that opening resets once (1).
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setCask(fixture_->cask(QStringLiteral("updateAvailable")));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model.shownRows(), notInstalled);
    model.setActive(true);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.shownRows(), model.services()->infoRowsBuilder()(*model.input()));
    // Guards the comparison above: if both casks gave equal rows, stale rows would pass it as
    // well.
    QVERIFY(model.shownRows() != notInstalled);
}

// http and https open, other schemes do not. The last row has an accepted scheme but an empty
// host, so the scheme alone does not decide.
void tst_CaskViewModels::onlyWebLinksOpen_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/acme" << true;
    QTest::newRow("http") << "http://example.com/acme" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("another handler") << "x-apple.systempreferences:com.apple.preference.security" << false;
    QTest::newRow("no host") << "https:///path" << false;
}

void tst_CaskViewModels::onlyWebLinksOpen()
{
    QFETCH(QString, link);
    QFETCH(bool, opens);
    CaskInfoModel model;
    model.setServices(fixture_->services());
    model.setCask(fixture_->cask(QStringLiteral("notInstalled")));
    model.setRowValues({{QStringLiteral("Homepage"), link, link}});
    model.openLink(0);
    // Compares the whole list of opened pages, so a refused link must leave it empty and an
    // accepted one must appear exactly once.
    QCOMPARE(fixture_->opener().webPages, opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
}

void tst_CaskViewModels::iconLoads_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<int>("loaded");
    using C = CaskIconLoader::Content;
    QTest::newRow("an application with an icon") << "notInstalled" << int(C::Image);
    QTest::newRow("an application without one") << "zombie" << int(C::Generic);
    QTest::newRow("a command-line tool") << "commandLine" << int(C::CommandLine);
}

// classBegin() and componentComplete() are called by hand, as the QML engine does around setting
// an object's properties. The signal is connected before that, so `shown` also catches the content
// from before the answer.
void tst_CaskViewModels::iconLoads()
{
    QFETCH(QString, caseName);
    QFETCH(int, loaded);
    CaskIconLoader loader;
    QList<int> shown;
    connect(&loader, &CaskIconLoader::changed, this, [&] { shown.append(int(loader.content())); });
    loader.classBegin();
    loader.setServices(fixture_->services());
    loader.setCask(fixture_->cask(caseName));
    loader.componentComplete();
    QTRY_VERIFY(loader.didResolve());
    QCOMPARE(int(loader.content()), loaded);
    // Only the Image content carries a picture; the generic and command-line tiles leave image()
    // null.
    QCOMPARE(loader.image().isNull(), loaded != int(CaskIconLoader::Image));
    // Before the answer: the spinner, or from the start the terminal tile of a command-line tool.
    const int waiting = loaded == int(CaskIconLoader::CommandLine) ? loaded : int(CaskIconLoader::Loading);
    QCOMPARE(shown.first(), waiting);
}

// The test body compares these `how` strings literally and by the prefix "another", so a renamed
// value has to be changed there too.
void tst_CaskViewModels::aViewShowsOnlyItsOwnCasksImage_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("it takes another cask once the first's icon came") << "another";
    QTest::newRow("it takes another cask while the first's load waits") << "another, the first waiting";
    QTest::newRow("it takes another cask whose icon is in memory") << "another in memory";
    QTest::newRow("it takes the same cask again") << "same";
    QTest::newRow("it hides and shows again") << "hidden";
}

// A view shows its own cask's image, or the spinner until that comes, never
// the image of a cask it showed before, however long its own load waits its
// turn (here behind a held decode pool); a late answer for the first cask
// shows nowhere. The same cask keeps its image.
void tst_CaskViewModels::aViewShowsOnlyItsOwnCasksImage()
{
    QFETCH(QString, how);
    // Three rows start with "another". Of these, only the one whose icon is already in memory can
    // show its image without waiting, so `waits` is true for the other two.
    const bool another = how.startsWith(u"another");
    const bool waits = another && how != u"another in memory";
    ImageCacheService& images = *fixture_->services()->imageCache();
    const int idle = CaskIconLoader::loadsInFlight();
    const Cask first = fixture_->sample(QStringLiteral("notInstalled"));
    Cask next = fixture_->sample(another ? QStringLiteral("installed") : QStringLiteral("notInstalled"));
    // The token stays the same and only the description differs, so this is a changed value for
    // the same cask and must not cost it its image.
    if (how == u"same")
        next.desc = QStringLiteral("Web browser, newly described");
    if (how == u"another in memory")
        QVERIFY(waitForTask(images.loadImage(next)).has_value());

    CaskIconLoader loader;
    loader.classBegin();
    loader.setServices(fixture_->services());
    std::optional<PoolHold> held;
    if (how == u"another, the first waiting")
        held.emplace(images.decodePool());
    loader.setCask(QVariant::fromValue(first));
    loader.componentComplete();
    // The first image has to arrive before the pool is held, as it could not be decoded
    // afterwards. In the "first waiting" row the pool is held already, so there is no image to
    // wait for.
    if (!held) {
        QTRY_COMPARE(loader.content(), CaskIconLoader::Image);
        held.emplace(images.decodePool());
    }
    const int loadsBefore = CaskIconLoader::loadsInFlight();
    QList<CaskIconLoader::Content> contents;
    QList<QImage> shown;
    // Connected only now, so the lists hold what the view shows from the switch on and not how the
    // first image came.
    connect(&loader, &CaskIconLoader::changed, this, [&] {
        contents.append(loader.content());
        shown.append(loader.image());
    });

    if (how == u"hidden") {
        loader.setShown(false);
        loader.setShown(true);
    } else {
        loader.setCask(QVariant::fromValue(next));
    }
    // At once, before any load answers.
    QCOMPARE(loader.content(), waits ? CaskIconLoader::Loading : CaskIconLoader::Image);
    QCOMPARE(loader.image().isNull(), waits);
    // Taking the same cask again, or hiding and showing, must start no second load.
    if (!another)
        QCOMPARE(CaskIconLoader::loadsInFlight(), loadsBefore);

    // Releasing the pool lets the waiting decodes run, the first cask's among them, so a late
    // answer gets its chance to show up wrongly.
    held.reset();
    QTRY_COMPARE(loader.content(), CaskIconLoader::Image);
    // Every load answers, the first cask's dropped one too.
    QTRY_COMPARE(CaskIconLoader::loadsInFlight(), idle);
    const QImage firstImage = *waitForTask(images.loadImage(first));
    const QImage nextImage = *waitForTask(images.loadImage(next));
    // If the two samples had equal images, the checks that the first one never showed would mean
    // nothing.
    QVERIFY(firstImage != nextImage || !another);
    QCOMPARE(loader.image(), nextImage);
    if (another) {
        QVERIFY(!shown.contains(firstImage));
        // The first cask's answer, none once its load was dropped, never showed.
        QVERIFY(!contents.contains(CaskIconLoader::Generic));
        // An icon in memory replaces the first without the spinner in between.
        QCOMPARE(contents.contains(CaskIconLoader::Loading), waits);
    }
}

// Uses its own image cache, not the fixture's, so that the test can destroy it at a chosen moment.
void tst_CaskViewModels::loadUnderWayEndsWithTheImageCache()
{
    QTemporaryDir folder;
    IconDiskCache disk(folder.filePath(QStringLiteral("icons")));
    std::unique_ptr<ImageCacheService> images = makeFixtureImageCache(disk);
    CaskViewServices services(fixture_->service(), images.get(), nullptr);
    const int before = CaskIconLoader::loadsInFlight();
    {
        CaskIconLoader loader;
        loader.classBegin();
        loader.setServices(&services);
        loader.setCask(fixture_->cask(QStringLiteral("notInstalled")));
        loader.componentComplete();
        // The loader leaves scope right after this with its load still counted, which is the case
        // the test needs.
        QCOMPARE(CaskIconLoader::loadsInFlight(), before + 1);
    }
    // As at quit: the views go first, then the services, and no event is
    // handled in between; the load ends all the same.
    images.reset();
    // Compared once and not with a waiting macro: waiting would handle events, and the point is
    // that destroying the cache ends the load without any.
    QCOMPARE(CaskIconLoader::loadsInFlight(), before);
}

void tst_CaskViewModels::aLoadWhoseViewGoesIsDropped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("its view hides, and shows again") << "hidden";
    QTest::newRow("its view shows another cask") << "another cask";
    QTest::newRow("its view goes") << "gone";
}

// A load that no view waits for any more stops its request, and the icon
// of a view that shows again is asked for again.
void tst_CaskViewModels::aLoadWhoseViewGoesIsDropped()
{
    QFETCH(QString, how);
    // Every icon address leads to a server that never answers.
    StallingServer server;
    // Captured by value in the source callback and used for all three icon addresses, so whichever
    // is tried first ends up at the stalling server.
    const QString base = server.url(QStringLiteral("/")).toString();
    QTemporaryDir folder;
    IconDiskCache disk(folder.filePath(QStringLiteral("icons")));
    ImageCacheService images(nullptr, &disk, [base] { return IconSources{base, base, base}; });
    CaskViewServices services(fixture_->service(), &images, nullptr);
    const int before = CaskIconLoader::loadsInFlight();
    auto loader = std::make_unique<CaskIconLoader>();
    loader->classBegin();
    loader->setServices(&services);
    loader->setCask(fixture_->cask(QStringLiteral("notInstalled")));
    loader->componentComplete();
    // Waits until the request has reached the server. Dropping the view earlier could cancel a
    // load that had not yet gone out, and there would be no hang-up to see.
    QTRY_COMPARE(server.connections(), 1);
    QCOMPARE(images.networkLoadsInFlight(), 1);

    if (how == u"hidden")
        loader->setShown(false);
    else if (how == u"another cask")
        loader->setCask(fixture_->cask(QStringLiteral("installed")));
    else
        loader.reset();
    // The hang-up as the server sees it proves that the request itself was stopped, not merely
    // that its answer would be ignored.
    QTRY_COMPARE(server.hangUps(), 1);
    // Switching to another cask ends one load and starts one, which leaves 1 above the starting
    // count; hiding or destroying the view leaves none.
    QTRY_COMPARE(CaskIconLoader::loadsInFlight(), before + (how == u"another cask" ? 1 : 0));
    QCOMPARE(images.networkLoadsInFlight(), how == u"another cask" ? 1 : 0);
    // Null in the "gone" row. In the other two nothing was ever answered, so the view must still
    // be loading and unresolved.
    if (loader) {
        QVERIFY(!loader->didResolve());
        QCOMPARE(loader->content(), CaskIconLoader::Loading);
    }
    if (how == u"hidden") {
        loader->setShown(true);
        // The server's count runs on from the first request, so 2 means exactly one new
        // connection.
        QTRY_COMPARE(server.connections(), 2);
        QCOMPARE(images.networkLoadsInFlight(), 1);
    }
}

// Supplies main(), so this file is a test program of its own. The class is defined in a .cpp file,
// which is why its moc file is included after it.
QTEST_MAIN(tst_CaskViewModels)
#include "tst_CaskViewModels.moc"
