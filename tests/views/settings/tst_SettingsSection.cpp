/*
 * Checks the list of settings tabs and the selection that the settings window shares with callers
 * such as the help window. Sections and tab positions must convert into each other, and the
 * selection signals only real changes.
 */
#include "views/settings/SettingsSection.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

class tst_SettingsSection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsInOrder();
    void selectionStartsAtGeneralAndIgnoresStrayPositions();
};

void tst_SettingsSection::tabsInOrder()
{
    QStringList titles;
    QStringList symbols;
    for (const QVariant& tab : SettingsSelection::tabs()) {
        titles.append(tab.toMap().value(QStringLiteral("title")).toString());
        symbols.append(tab.toMap().value(QStringLiteral("symbol")).toString());
    }
    QCOMPARE(titles, (QStringList{"General", "Appearance", "Homebrew", "Privacy", "Updates", "About"}));
    QCOMPARE(symbols, (QStringList{"gearshape", "paintbrush", "shippingbox", "hand.raised",
                                   "arrow.triangle.2.circlepath", "info.circle"}));
    // The result is dereferenced, so each position from 0 to 5 must have a section, and tabIndex()
    // must lead back to the same position.
    for (int index = 0; index < 6; ++index)
        QCOMPARE(tabIndex(*settingsSectionAt(index)), index);
}

void tst_SettingsSection::selectionStartsAtGeneralAndIgnoresStrayPositions()
{
    SettingsSelection selection;
    QCOMPARE(selection.section(), SettingsSection::general);
    QSignalSpy changes(&selection, &SettingsSelection::sectionChanged);
    // The help window asks for the Homebrew tab before it brings the window forward.
    selection.setSection(SettingsSection::homebrew);
    QCOMPARE(selection.index(), 2);
    selection.setIndex(2);
    // One past the last tab and one before the first: both leave the selection as it was.
    selection.setIndex(6);
    selection.setIndex(-1);
    QCOMPARE(selection.section(), SettingsSection::homebrew);
    selection.setIndex(5);
    QCOMPARE(selection.section(), SettingsSection::about);
    // General to Homebrew and Homebrew to About are the two changes; the repeated 2 and the stray
    // 6 and -1 add none.
    QCOMPARE(changes.size(), 2);
}

QTEST_GUILESS_MAIN(tst_SettingsSection)
#include "tst_SettingsSection.moc"
