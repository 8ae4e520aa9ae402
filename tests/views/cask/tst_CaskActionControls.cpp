/*
 * Turns the controls that caskActionsLayout() picks for a cask into short phrases and compares
 * them with those expected for a mix of local state, operation, blocking and view options. The
 * helpers in the unnamed namespace build these inputs for the data rows, and the test methods add
 * a small Cask and ask for the layout. A second pair of methods passes the same kind of layout
 * through accessibleName() to check what assistive tools are told. Lists are compared item by
 * item, so the order of the controls is part of what is tested.
 */
#include "OperationFixture.h"

#include "support/Localizable.h"
#include "views/cask/CaskActionControls.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// Which controls a cask's actions view shows, told as words: the form, the
// style, "full" for a full-width control, "off" for a disabled one and the
// help after a colon.
class tst_CaskActionControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls_data();
    void controls();
    void accessibleNamesSayWhatAndToWhich_data();
    void accessibleNamesSayWhatAndToWhich();
};

namespace {

using Presentation = CaskActionPresentation;

// Adds the parts in a fixed order: form and style, width, state, help. A blocked full-width update
// therefore reads "button update full off: Wait for the current action to finish.", and the
// expected strings must follow that order exactly.
QString describe(const CaskActionControl& control)
{
    using Form = CaskActionControl::Form;
    // Indexed by the enum's integer value, so the words must stand in the declaration order of
    // CaskActionStyle. A style added or moved there needs the same change here, or the lookup
    // gives a wrong word or runs past the end.
    static const char* const styles[] = {"install", "adopt", "update", "open", "installed", "cleanup"};
    QString text;
    switch (control.form) {
    case Form::button: text = QStringLiteral("button ") + QLatin1String(styles[int(control.style)]); break;
    case Form::iconButton: text = QStringLiteral("icon ") + QLatin1String(styles[int(control.style)]); break;
    case Form::label: text = QStringLiteral("label ") + QLatin1String(styles[int(control.style)]); break;
    case Form::uninstallGlyph: text = QStringLiteral("glyph"); break;
    case Form::disabledUninstall: text = QStringLiteral("disabled glyph"); break;
    // Returns at once, so a spacer's width, state and help never reach the text.
    case Form::spacer: return QStringLiteral("spacer");
    }
    if (control.fullWidth)
        text += QStringLiteral(" full");
    // The disabled uninstall form already says so in its own words; "off" marks the other forms
    // when they are switched off.
    if (!control.enabled && control.form != Form::disabledUninstall)
        text += QStringLiteral(" off");
    if (!control.help.isEmpty())
        text += QStringLiteral(": ") + control.help;
    return text;
}

QStringList describe(const CaskActionsLayout& layout)
{
    // The capsule stands for the whole view: once it shows, the list of controls is not looked at.
    if (layout.showsCapsule)
        return {QStringLiteral("capsule")};
    QStringList words;
    for (const CaskActionControl& control : layout.controls)
        words.append(describe(control));
    return words;
}

// Uninstalling is available in each state made here, so whether a glyph shows depends on the
// options and on `zombie`.
CaskLocalState homebrew(bool canOpen, bool update, bool zombie = false)
{
    CaskLocalState state;
    state.installationSource = CaskInstallationSource::homebrew;
    state.uninstallAvailability = CaskUninstallAvailability::available();
    state.canOpen = canOpen;
    state.hasAvailableUpdate = update;
    state.isZombie = zombie;
    return state;
}

// A cask that Homebrew did not install. It can always be opened, and the update and zombie flags
// keep their defaults; the uninstall availability is passed in because its reason becomes the help
// of the disabled glyph.
CaskLocalState elsewhere(CaskInstallationSource source, CaskUninstallAvailability uninstall)
{
    CaskLocalState state;
    state.installationSource = source;
    state.uninstallAvailability = uninstall;
    state.canOpen = true;
    return state;
}

Presentation presentation(CaskLocalState state, std::optional<CaskOperationState> operation = std::nullopt,
                          bool blocked = false)
{
    // The values fill the struct by position. The second one is left empty in each row, so only
    // the state, the operation and the blocking vary.
    return {std::move(state), std::nullopt, std::move(operation), blocked};
}

CaskActionsOptions options(bool fullWidth, bool callback, bool uninstallControl, bool iconOnly, bool adoptPage = false)
{
    // Five bools in a row, again by position: swapping two of them still compiles but tests a
    // different view.
    return {fullWidth, callback, uninstallControl, iconOnly, adoptPage};
}

} // namespace

// Q_DECLARE_METATYPE has to stand at global scope, so it comes after the unnamed namespace. The
// alias Presentation names the same type and needs no declaration of its own.
Q_DECLARE_METATYPE(CaskActionPresentation)
Q_DECLARE_METATYPE(CaskActionsOptions)

void tst_CaskActionControls::controls_data()
{
    QTest::addColumn<Presentation>("presentation");
    QTest::addColumn<CaskActionsOptions>("options");
    QTest::addColumn<QStringList>("expected");

    const QString waiting = QStringLiteral("Wait for the current action to finish.");
    // This help and the two reasons below come from the functions that own the wording, so
    // rewording them leaves the rows intact, while `waiting` is spelled out and pins its text.
    // value() throws if an availability gives no reason.
    const QString zombieHelp = LocalizedStringResource::actionCleanupZombieHelp(QStringLiteral("Acme")).toString();
    const QString adoptFirst = CaskUninstallAvailability::unavailableUntilAdopted().unavailableReason().value();
    const QString storeReason = CaskUninstallAvailability::unavailableFromMacAppStore().unavailableReason().value();
    // `card` asks for full width with both the uninstall callback and the uninstall control; `row`
    // asks for full width and icon-only buttons with neither of them.
    const auto card = options(true, true, true, false);
    const auto row = options(true, false, false, true);
    const CaskOperationProgress downloading
        = fixtureProgress(QStringLiteral("acme"), CaskAction::installing, CaskOperationPhase::downloading, 5, 20);

    // A default state counts as not installed. There is nothing to remove, so Install stands alone
    // although `card` asks for the uninstall control.
    QTest::newRow("not installed") << presentation({}) << card << QStringList{"button install full"};
    // The same state gives Open, Update and a glyph when nothing is queued; the operation replaces
    // all three.
    QTest::newRow("queued, whatever the source")
        << presentation(homebrew(true, true), CaskOperationState::queued(CaskAction::updating)) << card
        << QStringList{"capsule"};
    // Asking to cancel does not yet end the operation, so the capsule stays.
    QTest::newRow("cancel requested")
        << presentation({}, CaskOperationState::running(downloading, false, true)) << row << QStringList{"capsule"};
    // A failed operation is still part of the presentation but no longer hides the controls; the
    // state alone decides again.
    CaskOperationFailure failure;
    failure.message = QStringLiteral("It failed.");
    QTest::newRow("failed shows its controls again")
        << presentation({}, CaskOperationState::failed(failure)) << card << QStringList{"button install full"};
    // Icon-only is set, yet Clean Up keeps its text button. Open, Update and the glyph are left
    // out although the state and the options would otherwise allow them.
    QTest::newRow("zombie: Clean Up alone")
        << presentation(homebrew(true, true, true)) << options(true, true, true, true)
        << QStringList{"button cleanup full: " + zombieHelp};
    // A control has one help text, so while blocked the waiting help takes the place of the zombie
    // help.
    QTest::newRow("zombie while blocked: the waiting help outside")
        << presentation(homebrew(false, false, true), std::nullopt, true) << card
        << QStringList{"button cleanup full off: " + waiting};
    // With both buttons present only Update stretches. The glyph then follows directly, unlike in
    // the compact row below.
    QTest::newRow("open beside update stays compact; glyph without spacer")
        << presentation(homebrew(true, true)) << card
        << QStringList{"button open", "button update full", "glyph"};
    // Nothing stretches here, so a spacer comes between the label and the glyph. The callback flag
    // alone brings the glyph, as the uninstall control flag is off.
    QTest::newRow("installed, compact: label, spacer, glyph")
        << presentation(homebrew(false, false)) << options(false, true, false, false)
        << QStringList{"label installed", "spacer", "glyph"};
    QTest::newRow("openable, no update, full width")
        << presentation(homebrew(true, false)) << row << QStringList{"button open full"};
    // Icon-only changes Open only beside an Update: alone, as in the row above, it remains a
    // full-width text button. The icons also drop "full".
    QTest::newRow("icon-only Open then Update") << presentation(homebrew(true, true)) << row
                                                << QStringList{"icon open", "icon update"};
    QTest::newRow("icon-only update without open")
        << presentation(homebrew(false, true)) << row << QStringList{"icon update"};
    // Blocking marks Update and the glyph with "off" and the waiting help; Open gets neither.
    QTest::newRow("blocked: update and glyph held back, open usable")
        << presentation(homebrew(true, true), std::nullopt, true) << card
        << QStringList{"button open", "button update full off: " + waiting, "glyph off: " + waiting};
    QTest::newRow("blocked install") << presentation({}, std::nullopt, true) << row
                                     << QStringList{"button install full off: " + waiting};
    const CaskLocalState external
        = elsewhere(CaskInstallationSource::externalApplication, CaskUninstallAvailability::unavailableUntilAdopted());
    // The adoption page flag puts Adopt where Open would be. The glyph is shown disabled, with the
    // reason that the cask must be adopted first.
    QTest::newRow("outside Homebrew, adoption page")
        << presentation(external) << options(true, true, true, false, true)
        << QStringList{"button adopt full", "disabled glyph: " + adoptFirst};
    // With the width and uninstall flags off, the same state loses both "full" and the disabled
    // glyph.
    QTest::newRow("outside Homebrew, blocked adoption")
        << presentation(external, std::nullopt, true) << options(false, false, false, false, true)
        << QStringList{"button adopt off: " + waiting};
    // Without the adoption page flag the button is Open. The callback flag is on, but uninstalling
    // is unavailable, so the glyph takes its disabled form.
    QTest::newRow("outside Homebrew elsewhere: open, never the callback's glyph")
        << presentation(external) << card << QStringList{"button open full", "disabled glyph: " + adoptFirst};
    QTest::newRow("package installer without the uninstall control")
        << presentation(elsewhere(CaskInstallationSource::packageInstaller,
                                  CaskUninstallAvailability::unavailableUntilAdopted()))
        << row << QStringList{"button open full"};
    // Blocking changes nothing here: Open stays enabled, and the glyph gives the App Store reason
    // instead of the waiting help.
    QTest::newRow("App Store, uninstall unavailable")
        << presentation(elsewhere(CaskInstallationSource::macAppStore,
                                  CaskUninstallAvailability::unavailableFromMacAppStore()),
                        std::nullopt, true)
        << options(false, false, true, false) << QStringList{"button open", "disabled glyph: " + storeReason};
    // Being able to uninstall is not enough for a glyph outside Homebrew; `card` asks for one with
    // both flags and still gets Open alone.
    QTest::newRow("App Store, uninstall available: Open alone")
        << presentation(elsewhere(CaskInstallationSource::macAppStore, CaskUninstallAvailability::available()))
        << card << QStringList{"button open full"};

    // No reason is set at first, so the label's help falls back to a sentence with the path of the
    // executable.
    CaskLocalState tool;
    tool.installationSource = CaskInstallationSource::externalExecutable;
    tool.externalCLIPath = QStringLiteral("/usr/local/bin/acme");
    QTest::newRow("command-line tool without a reason")
        << presentation(tool) << card << QStringList{"label installed full: Installed outside Homebrew at /usr/local/bin/acme."};
    // presentation() takes the state by value, so changing `tool` here leaves the row above
    // untouched. The reason now replaces the path in the help, and blocking does not override it.
    tool.uninstallAvailability = CaskUninstallAvailability::unavailable(QStringLiteral("Not here."));
    QTest::newRow("command-line tool with a reason") << presentation(tool, std::nullopt, true) << row
                                                     << QStringList{"label installed full: Not here."};
}

// The fetched variables `presentation` and `options` hide the helpers of those names, which only
// the data methods call.
void tst_CaskActionControls::controls()
{
    QFETCH(Presentation, presentation);
    QFETCH(CaskActionsOptions, options);
    QFETCH(QStringList, expected);
    Cask cask;
    cask.token = QStringLiteral("acme");
    // Has to be the name that `zombieHelp` was built with, or the zombie row would expect another
    // text.
    cask.name = {QStringLiteral("Acme")};
    QCOMPARE(describe(caskActionsLayout(cask, presentation, options)), expected);
}

void tst_CaskActionControls::accessibleNamesSayWhatAndToWhich_data()
{
    QTest::addColumn<Presentation>("presentation");
    QTest::addColumn<CaskActionsOptions>("options");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    const auto card = options(true, true, true, false);
    const auto row = options(true, false, false, true);
    const QStringList firefox{QStringLiteral("Firefox")};
    QTest::newRow("install") << presentation({}) << card << firefox << QStringList{"Install Firefox"};
    // With an empty list of names the display name falls back to the token, hence the lower-case
    // "firefox".
    QTest::newRow("no name: the token") << presentation({}) << card << QStringList() << QStringList{"Install firefox"};
    QTest::newRow("card of an update: open, update, uninstall glyph")
        << presentation(homebrew(true, true)) << card << firefox
        << QStringList{"Open Firefox", "Update Firefox", "Uninstall Firefox"};
    // Icons show no title of their own, so they must be given the same names as the text buttons
    // of the card above.
    QTest::newRow("row's glyph-only buttons") << presentation(homebrew(true, true)) << row << firefox
                                              << QStringList{"Open Firefox", "Update Firefox"};
    // The empty string keeps the spacer's place, because the test adds one entry for each control
    // in the layout.
    QTest::newRow("installed label; the spacer says nothing")
        << presentation(homebrew(false, false)) << options(false, true, false, false) << firefox
        << QStringList{"Firefox is installed", "", "Uninstall Firefox"};
    // The disabled glyph is named like a working one; the name does not tell that it cannot act
    // yet.
    QTest::newRow("adoption, with the glyph that cannot uninstall yet")
        << presentation(elsewhere(CaskInstallationSource::externalApplication,
                                  CaskUninstallAvailability::unavailableUntilAdopted()))
        << options(true, true, true, false, true) << firefox << QStringList{"Adopt Firefox", "Uninstall Firefox"};
    QTest::newRow("clean up") << presentation(homebrew(true, false, true)) << card << firefox
                              << QStringList{"Clean Up Firefox"};
}

void tst_CaskActionControls::accessibleNamesSayWhatAndToWhich()
{
    QFETCH(Presentation, presentation);
    QFETCH(CaskActionsOptions, options);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    Cask cask;
    cask.token = QStringLiteral("firefox");
    cask.name = names;
    QStringList spoken;
    // None of the rows has an operation, so the controls are read directly without asking for a
    // capsule first.
    for (const CaskActionControl& control : caskActionsLayout(cask, presentation, options).controls)
        spoken.append(accessibleName(control, cask.displayName()));
    QCOMPARE(spoken, expected);
}

QTEST_MAIN(tst_CaskActionControls)
#include "tst_CaskActionControls.moc"
