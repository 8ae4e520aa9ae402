/*
 * Builds the content of the alerts around a cask's operations and compares titles, messages and
 * buttons without opening a window. describe() flattens a button list into marked strings, so one
 * comparison covers order, symbols, roles, the default and disabled buttons; effects, recoveries
 * and declineIndex are then checked by position. request() and failure() make the inputs. The last
 * test passes finished alerts through sheetButtonTraits() and sheetOpeningFocus() to learn which
 * button Return would press.
 */
#include "support/Localizable.h"
#include "views/cask/CaskAlertContent.h"

#include <QtTest>

using namespace tarnova;

// What each alert of a cask's operations says and offers.
class tst_CaskAlertContent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adoption_data();
    void adoption();
    void permissionAndHomebrewMissing();
    void uninstallConfirmation_data();
    void uninstallConfirmation();
    void failureTitle_data();
    void failureTitle();
    void longMessagesScroll_data();
    void longMessagesScroll();
    void recoveries_data();
    void recoveries();
    void noSettingsButtonWhereTheSystemHasNoSettings();
    void keyboardAnswers_data();
    void keyboardAnswers();
};

namespace {

using Role = CaskAlertButton::Role;

// "title" with "[cancel]", "[destructive]", "[default]", "[off: tooltip]" marks.
QStringList describe(const QList<CaskAlertButton>& buttons)
{
    // The marks follow the title in a fixed order: symbol in braces, role, default, off. An only
    // button that both declines and answers to Return reads "OK [cancel] [default]".
    QStringList words;
    for (const CaskAlertButton& button : buttons) {
        QString word = button.title;
        if (!button.symbolName.isEmpty())
            word += QStringLiteral(" {") + button.symbolName + QLatin1Char('}');
        if (button.role == Role::cancel)
            word += QStringLiteral(" [cancel]");
        if (button.role == Role::destructive)
            word += QStringLiteral(" [destructive]");
        if (button.isDefault)
            word += QStringLiteral(" [default]");
        // The tooltip is written only for a disabled button, so these tests do not notice one on
        // an enabled button.
        if (!button.enabled)
            word += QStringLiteral(" [off: ") + button.tooltip + QLatin1Char(']');
        words.append(word);
    }
    return words;
}

// Names the cask Acme and sets Homebrew's version to 2.0, because the message about replacing the
// application quotes both. The three arguments are the parts of the plan that the rows vary.
CaskAdoptionRequest request(CaskAdoptionOperation operation, CaskAdoptionExecution execution,
                            CaskAdoptionVersionRelationship relationship)
{
    CaskAdoptionRequest made;
    made.cask.token = QStringLiteral("acme");
    made.cask.name = {QStringLiteral("Acme")};
    made.plan.operation = operation;
    made.plan.execution = execution;
    made.plan.versionRelationship = relationship;
    made.plan.homebrewVersion = QStringLiteral("2.0");
    return made;
}

// Leaving out the title makes failureAlert() find one itself, and leaving out the recoveries gives
// an alert with OK alone. The message is fixed, and recoveries() compares against it.
CaskOperationFailure failure(CaskOperationFailure::Kind kind, std::optional<QString> title = std::nullopt,
                             QSet<CaskRecoveryAction> recoveries = {})
{
    CaskOperationFailure made;
    made.kind = kind;
    made.message = QStringLiteral("It failed.");
    made.title = std::move(title);
    made.recoveries = std::move(recoveries);
    return made;
}

} // namespace

// At global scope, as the macro requires, and ahead of the data methods that use these types as
// columns.
Q_DECLARE_METATYPE(CaskAdoptionRequest)
Q_DECLARE_METATYPE(CaskOperationFailure)
Q_DECLARE_METATYPE(CaskAlertContent)

void tst_CaskAlertContent::adoption_data()
{
    QTest::addColumn<CaskAdoptionRequest>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    using O = CaskAdoptionOperation;
    using E = CaskAdoptionExecution;
    using R = CaskAdoptionVersionRelationship;
    const QString name = QStringLiteral("Acme");
    // Here the existing application is adopted and not replaced, so the confirming button is the
    // default and Return may press it.
    QTest::newRow("adopt the application")
        << request(O::adopt, E::adoptApplication, R::same) << LocalizedStringResource::alertAdoptTitle(name).toString()
        << LocalizedStringResource::alertAdoptExistingApplication(name).toString()
        << QStringList{"Cancel [cancel]", localized(QStringLiteral("alert.adopt.button")) + " [default]"};
    // Replacing the application takes the default away. The button is not destructive either, so
    // neither of the two carries [default].
    QTest::newRow("update and replace the application")
        << request(O::updateAndAdopt, E::replaceApplication, R::homebrewNewer)
        << LocalizedStringResource::alertAdoptUpdateTitle(name).toString()
        << LocalizedStringResource::alertAdoptReplaceApplication(name, QStringLiteral("2.0")).toString()
        << QStringList{"Cancel [cancel]", localized(QStringLiteral("alert.adopt.updateButton")) + " {arrow.up.circle}"};
    QTest::newRow("downgrade a package: destructive, no default")
        << request(O::downgradeAndAdopt, E::replacePackage, R::homebrewOlder)
        << LocalizedStringResource::alertAdoptDowngradeTitle(name).toString()
        << localized(QStringLiteral("alert.adopt.replacePackage"))
        << QStringList{"Cancel [cancel]",
                       localized(QStringLiteral("alert.adopt.downgradeButton")) + " {arrow.down.circle} [destructive]"};
    // An unknown version relationship still gives the plain adoption title and a default button;
    // only the message is about the package installer.
    QTest::newRow("install the package")
        << request(O::adopt, E::installPackage, R::unknown) << LocalizedStringResource::alertAdoptTitle(name).toString()
        << localized(QStringLiteral("alert.adopt.packageInstaller"))
        << QStringList{"Cancel [cancel]", localized(QStringLiteral("alert.adopt.button")) + " [default]"};
}

void tst_CaskAlertContent::adoption()
{
    QFETCH(CaskAdoptionRequest, request);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    const CaskAlertContent content = adoptionAlert(request);
    QCOMPARE(content.kind, CaskAlertKind::adoption);
    QCOMPARE(content.title, title);
    QCOMPARE(content.message, message);
    QCOMPARE(describe(content.buttons), buttons);
    // Declining is found through declineIndex, while confirming is expected at position 1, since
    // Cancel comes first in each row.
    QCOMPARE(content.buttons.at(content.declineIndex).effect, CaskAlertEffect::clear);
    QCOMPARE(content.buttons.at(1).effect, CaskAlertEffect::confirmAdoption);
}

// The second argument of permissionAlert() tells whether the system has settings to open. It
// changes both the message and the buttons, so both cases are checked here, followed by the alert
// for a missing Homebrew.
void tst_CaskAlertContent::permissionAndHomebrewMissing()
{
    const CaskAlertContent permission = permissionAlert(QStringLiteral("Acme"), true);
    QCOMPARE(permission.title, QStringLiteral("Permission Needed"));
    QCOMPARE(permission.message, LocalizedStringResource::alertAppManagementNeeded(QStringLiteral("Acme")).toString());
    // The parentheses around the list keep the macro from taking its inner comma as the start of
    // another argument.
    QCOMPARE(describe(permission.buttons), (QStringList{"Open System Settings [default]", "Cancel [cancel]"}));
    // Opening the settings leaves the cask waiting; declining clears it.
    QCOMPARE(permission.buttons.at(0).effect, CaskAlertEffect::openAppManagementSettings);
    QCOMPARE(permission.buttons.at(permission.declineIndex).effect, CaskAlertEffect::clear);

    // A system without App Management settings gets no button that would open nothing.
    const CaskAlertContent here = permissionAlert(QStringLiteral("Acme"), false);
    QCOMPARE(here.message, QStringLiteral("The system refused to let Tarnova change Acme. Check that your user owns "
                                          "the app's folder, then try again."));
    // The single button has both roles, so Return and Escape lead to it alike, and it clears the
    // waiting cask.
    QCOMPARE(describe(here.buttons), (QStringList{"OK [cancel] [default]"}));
    QCOMPARE(here.buttons.at(here.declineIndex).effect, CaskAlertEffect::clear);

    const CaskAlertContent missing = homebrewMissingAlert();
    QCOMPARE(missing.title, QStringLiteral("Homebrew Not Found"));
    QCOMPARE(missing.message, QStringLiteral("Homebrew wasn't found on this computer. Install Homebrew, or choose "
                                             "where it is in Settings, then try again."));
    QCOMPARE(describe(missing.buttons), (QStringList{"Go to brew.sh [default]", "OK [cancel]"}));
    QCOMPARE(missing.buttons.at(0).effect, CaskAlertEffect::openHomebrewWebsite);
    // The website button comes first here, so declining is at 1; in the adoption alerts it is the
    // first button.
    QCOMPARE(missing.declineIndex, 1);
    // The button's effect says only that the website is to be opened; the address is had from this
    // function.
    QCOMPARE(homebrewWebsite(), QStringLiteral("https://brew.sh"));
}

// The flag picks the message and the arguments make up the command shown: "brew" is put before
// them and they are joined by spaces, so "uninstall", "--cask", "acme" become "brew uninstall
// --cask acme". The two are passed separately, so a row has to keep them in step.
void tst_CaskAlertContent::uninstallConfirmation_data()
{
    QTest::addColumn<bool>("zap");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("command");
    QTest::newRow("plain") << false << QStringList{"uninstall", "--cask", "acme"} << "This will run:"
                           << "brew uninstall --cask acme";
    QTest::newRow("zombie with zap") << true << QStringList{"uninstall", "--cask", "acme", "--force", "--zap"}
                                     << localized(QStringLiteral("alert.uninstall.zap"))
                                     << "brew uninstall --cask acme --force --zap";
}

void tst_CaskAlertContent::uninstallConfirmation()
{
    QFETCH(bool, zap);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, command);
    // Without the qualifier the name would mean this test method itself, which takes no arguments.
    const CaskAlertContent content = tarnova::uninstallConfirmation(QStringLiteral("Acme"), zap, arguments);
    QCOMPARE(content.title, QStringLiteral("Uninstall Acme?"));
    QCOMPARE(content.message, message);
    QCOMPARE(content.command, command);
    // Return does not confirm a removal.
    QCOMPARE(describe(content.buttons), (QStringList{"Uninstall [destructive]", "Cancel [cancel]"}));
    QCOMPARE(content.buttons.at(0).effect, CaskAlertEffect::uninstall);
    // Declining here does nothing at all, whereas the adoption and permission alerts clear the
    // cask's state.
    QCOMPARE(content.buttons.at(content.declineIndex).effect, CaskAlertEffect::nothing);
}

// The rows show the order of precedence: a preflight conflict has its own wording even if the
// failure brings a title, then comes the failure's title, and last the display name with "Failed".
void tst_CaskAlertContent::failureTitle_data()
{
    QTest::addColumn<CaskOperationFailure>("failure");
    QTest::addColumn<QString>("title");
    using K = CaskOperationFailure::Kind;
    QTest::newRow("conflict, even with a title of its own")
        << failure(K::installationPreflight, QStringLiteral("Own title"))
        << "Acme is already on this computer";
    QTest::newRow("its own title") << failure(K::brewCommand, QStringLiteral("Homebrew Update Failed"))
                                   << "Homebrew Update Failed";
    QTest::newRow("the display name") << failure(K::applicationUnavailable) << "Acme Failed";
}

void tst_CaskAlertContent::failureTitle()
{
    QFETCH(CaskOperationFailure, failure);
    QFETCH(QString, title);
    // No check for startable actions is passed; the failures in these rows offer no recovery that
    // would need one.
    QCOMPARE(failureAlert(failure, QStringLiteral("Acme"), {}).title, title);
}

// The two sides of the limit: a message of exactly 500 characters stays still and one more makes
// it scroll.
void tst_CaskAlertContent::longMessagesScroll_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("500") << 500 << false;
    QTest::newRow("501") << 501 << true;
}

void tst_CaskAlertContent::longMessagesScroll()
{
    QFETCH(int, length);
    QFETCH(bool, scrolls);
    CaskOperationFailure long_ = failure(CaskOperationFailure::Kind::brewCommand);
    long_.message = QString(length, QLatin1Char('x'));
    const CaskAlertContent content = failureAlert(long_, QStringLiteral("Acme"), {});
    QCOMPARE(content.messageScrolls, scrolls);
    // Scrolling must not shorten anything: the message arrives whole even when it is over the
    // limit.
    QCOMPARE(content.message, long_.message);
}

// `startable` lists the actions that the check passed to failureAlert() will allow, as integers. A
// recovery whose action is not in the list must come out disabled with the waiting tooltip.
void tst_CaskAlertContent::recoveries_data()
{
    QTest::addColumn<QSet<CaskRecoveryAction>>("recoveries");
    QTest::addColumn<QList<int>>("startable");
    QTest::addColumn<QStringList>("buttons");
    using R = CaskRecoveryAction;
    // Four actions are enough to enable all six recoveries. Opening the settings depends on none
    // of them, as the row with an empty list shows.
    const QList<int> every{int(CaskAction::adopting), int(CaskAction::repairing), int(CaskAction::updatingHomebrew),
                           int(CaskAction::uninstalling)};
    const QString waiting = QStringLiteral("Wait for the current action to finish.");
    QTest::newRow("none: OK answers to Return") << QSet<R>{} << every << QStringList{"OK [default]"};
    // The set is written in the reverse of the expected order. A QSet keeps no order of its own,
    // so the order of the buttons has to come from the alert. OK also loses its default mark once
    // there is a recovery.
    QTest::newRow("every one, in declaration order; then OK")
        << QSet<R>{R::openAppManagementSettings, R::forceUninstall, R::updateHomebrew, R::repairAndReinstall,
                   R::replaceWithHomebrew, R::adoptExisting}
        << every
        << QStringList{"Adopt Existing App", "Replace with Homebrew Version", "Repair & Reinstall", "Update Homebrew",
                       "Force Uninstall", "Open System Settings", "OK"};
    // With nothing startable, both recoveries that need an action are switched off, but they stay
    // in the list so that the user can see them.
    QTest::newRow("while a Homebrew update runs only the settings stay")
        << QSet<R>{R::repairAndReinstall, R::updateHomebrew, R::openAppManagementSettings} << QList<int>{}
        << QStringList{"Repair & Reinstall [off: " + waiting + "]", "Update Homebrew [off: " + waiting + "]",
                       "Open System Settings", "OK"};
    // Each button is judged by its own action: uninstalling is allowed, so Force Uninstall is
    // enabled beside a disabled Update Homebrew.
    QTest::newRow("Homebrew update held back by another operation")
        << QSet<R>{R::updateHomebrew, R::forceUninstall}
        << QList<int>{int(CaskAction::uninstalling)}
        << QStringList{"Update Homebrew [off: " + waiting + "]", "Force Uninstall", "OK"};
}

void tst_CaskAlertContent::recoveries()
{
    QFETCH(QSet<CaskRecoveryAction>, recoveries);
    QFETCH(QList<int>, startable);
    QFETCH(QStringList, buttons);
    const CaskOperationFailure failed = failure(CaskOperationFailure::Kind::brewCommand, std::nullopt, recoveries);
    // The last argument, true, lets the settings recovery have its button;
    // noSettingsButtonWhereTheSystemHasNoSettings() covers false.
    const CaskAlertContent content = failureAlert(
        failed, QStringLiteral("Acme"), [&](CaskAction action) { return startable.contains(int(action)); }, true);
    QCOMPARE(content.message, QStringLiteral("It failed."));
    QCOMPARE(describe(content.buttons), buttons);
    // OK comes after the recoveries and is the one that declines.
    QCOMPARE(content.declineIndex, content.buttons.size() - 1);
    // Stops before OK, which stands for no recovery. With seven buttons it compares positions 0 to
    // 5, and with OK alone it does not run.
    for (qsizetype index = 0; index + 1 < content.buttons.size(); ++index)
        QCOMPARE(content.buttons.at(index).recovery, failed.orderedRecoveries().at(index));
}

void tst_CaskAlertContent::noSettingsButtonWhereTheSystemHasNoSettings()
{
    using R = CaskRecoveryAction;
    const CaskOperationFailure failed = failure(CaskOperationFailure::Kind::appManagementDenied, std::nullopt,
                                                {R::repairAndReinstall, R::openAppManagementSettings});
    // An empty check counts as permission: Repair & Reinstall comes out enabled. The false drops
    // the settings recovery altogether instead of disabling it, so two buttons remain and
    // declining moves to 1.
    const CaskAlertContent content = failureAlert(failed, QStringLiteral("Acme"), {}, false);
    QCOMPARE(describe(content.buttons), (QStringList{"Repair & Reinstall", "OK"}));
    QCOMPARE(content.buttons.at(0).recovery, R::repairAndReinstall);
    QCOMPARE(content.declineIndex, 1);
}

// The rows hold finished alerts, built while the data is set up, together with the titles of the
// buttons that Return and Escape are to reach.
void tst_CaskAlertContent::keyboardAnswers_data()
{
    QTest::addColumn<CaskAlertContent>("content");
    // The button that holds the focus as the alert opens, which Return answers with.
    QTest::addColumn<QString>("focused");
    // The button that Escape stands for.
    QTest::addColumn<QString>("escape");
    using O = CaskAdoptionOperation;
    using E = CaskAdoptionExecution;
    using V = CaskAdoptionVersionRelationship;
    using R = CaskRecoveryAction;
    using K = CaskOperationFailure::Kind;
    const QString adopt = localized(QStringLiteral("alert.adopt.button"));
    // Refuses any action it is asked about. The failure it is used with has no recoveries, so
    // there is no button for it to switch off.
    const auto none = [](CaskAction) { return false; };
    // The only adoption in these rows with a default button, and so the only one where Return
    // confirms.
    QTest::newRow("adopt") << adoptionAlert(request(O::adopt, E::adoptApplication, V::same)) << adopt << "Cancel";
    QTest::newRow("update and replace: Return must not replace")
        << adoptionAlert(request(O::updateAndAdopt, E::replaceApplication, V::homebrewNewer)) << "Cancel" << "Cancel";
    // The operation is a plain adoption, as in the first row, but the execution replaces a
    // package. That alone moves the focus to Cancel.
    QTest::newRow("adopt a package by replacing it: Return must not replace")
        << adoptionAlert(request(O::adopt, E::replacePackage, V::same)) << "Cancel" << "Cancel";
    QTest::newRow("downgrade: Return must not replace") << adoptionAlert(request(O::downgradeAndAdopt, E::replacePackage, V::homebrewOlder))
                                                        << "Cancel" << "Cancel";
    QTest::newRow("uninstall: Return must not remove")
        << tarnova::uninstallConfirmation(QStringLiteral("Acme"), false, QStringList{"uninstall", "--cask", "acme"})
        << "Cancel" << "Cancel";
    QTest::newRow("permission with settings") << permissionAlert(QStringLiteral("Acme"), true) << "Open System Settings"
                                              << "Cancel";
    // One button serves both keys, so the same title is expected twice.
    QTest::newRow("permission without settings") << permissionAlert(QStringLiteral("Acme"), false) << "OK" << "OK";
    QTest::newRow("Homebrew missing") << homebrewMissingAlert() << "Go to brew.sh" << "OK";
    QTest::newRow("failed Open") << failureAlert(failure(K::applicationUnavailable), QStringLiteral("Acme"), none, false)
                                 << "OK" << "OK";
    // Both recoveries can start and are enabled, and still the focus must go to OK, although OK
    // has no default mark beside recoveries.
    QTest::newRow("failure with recoveries: Return must not recover")
        << failureAlert(failure(K::brewCommand, std::nullopt, {R::repairAndReinstall, R::forceUninstall}),
                        QStringLiteral("Acme"), [](CaskAction) { return true; }, false)
        << "OK" << "OK";
}

void tst_CaskAlertContent::keyboardAnswers()
{
    QFETCH(CaskAlertContent, content);
    QFETCH(QString, focused);
    QFETCH(QString, escape);
    // The content is first reduced to the traits of its buttons, from which the opening focus is
    // chosen. The result is used as an index into the same list, so the traits have to keep the
    // order of the buttons.
    const int index = sheetOpeningFocus(sheetButtonTraits(content));
    // Checked before it is used, because at() needs an index within the list.
    QVERIFY(index >= 0);
    QCOMPARE(content.buttons.at(index).title, focused);
    // No key is pressed here: Escape is taken to mean the button at declineIndex.
    QCOMPARE(content.buttons.at(content.declineIndex).title, escape);
}

QTEST_MAIN(tst_CaskAlertContent)
#include "tst_CaskAlertContent.moc"
