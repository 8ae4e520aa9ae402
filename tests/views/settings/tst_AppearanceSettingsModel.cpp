/*
 * Checks how the appearance model turns slider positions and theme cards into stored texts, and
 * when it reports a theme change. Each test works on a fresh defaults file in a temporary folder,
 * which init creates, and passes the model a sink that collects events in a list. The tests write
 * a stored value first where they need one, then build the model, act on it, and read the results
 * from the model, the defaults and the list.
 */
#include "views/settings/AppearanceSettingsModel.h"

#include "support/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace tarnova;

Q_DECLARE_METATYPE(tarnova::CatalogTextSize)
Q_DECLARE_METATYPE(std::optional<QString>)

class tst_AppearanceSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so no stored
    // value or event carries over from one row to the next.
    void init();
    void sliderRounding_data();
    void sliderRounding();
    void sliderStoresWholeSteps();
    void selectedCard_data();
    void selectedCard();
    void themeEventOnlyOnAChange_data();
    void themeEventOnlyOnAChange();
    void texts();

private:
    // Declared before defaults_, so at destruction the defaults go first and the folder that holds
    // their file goes after them.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<UserDefaults> defaults_;
    QList<std::pair<QString, StringDictionary>> events_;
    // The lambda captures this object, so a model holding the sink must not outlive it. The models
    // here are locals of the test functions.
    AppearanceSettingsModel::EventSink sink()
    {
        return [this](const QString& name, const StringDictionary& parameters) { events_.append({name, parameters}); };
    }
};

void tst_AppearanceSettingsModel::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // The path comes from the new folder, so the folder has to be created first.
    defaults_ = std::make_unique<UserDefaults>(dir_->filePath(QStringLiteral("defaults.plist")));
    events_.clear();
}

void tst_AppearanceSettingsModel::sliderRounding_data()
{
    using S = CatalogTextSize;
    QTest::addColumn<double>("value");
    QTest::addColumn<S>("size");
    QTest::newRow("0") << 0.0 << S::standard;
    QTest::newRow("0.49") << 0.49 << S::standard;
    // This row tells the rounding rules apart: half to even would turn 0.5 into 0, while half away
    // from zero gives 1, the larger size.
    QTest::newRow("0.5, half away from zero") << 0.5 << S::larger;
    QTest::newRow("1.49") << 1.49 << S::larger;
    QTest::newRow("1.5") << 1.5 << S::largest;
    QTest::newRow("2") << 2.0 << S::largest;
    // -0.7 would round to -1, which is no size, so values beyond either end take the nearest end.
    QTest::newRow("below the range") << -0.7 << S::standard;
    QTest::newRow("above the range") << 7.0 << S::largest;
    // Infinity and NaN have no integer value, and converting them to one is undefined in C++, so
    // they must be dealt with before any cast. NaN also fails every ordered comparison, so a plain
    // range check may let it through.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << S::largest;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << S::standard;
}

void tst_AppearanceSettingsModel::sliderRounding()
{
    QFETCH(double, value);
    QFETCH(CatalogTextSize, size);
    QCOMPARE(catalogTextSizeForSliderValue(value), size);
}

void tst_AppearanceSettingsModel::sliderStoresWholeSteps()
{
    AppearanceSettingsModel model(*defaults_, sink());
    // With nothing stored, the slider stands at the first step.
    QCOMPARE(model.textSizePosition(), 0);
    QSignalSpy changes(&model, &AppearanceSettingsModel::textSizeChanged);
    // 1.5 rounds to step 2, and the name of that size is stored, not the number the slider gave.
    model.moveTextSizeSlider(1.5);
    QCOMPARE(defaults_->stringValue(AppearanceSettingsModel::textSizeKey), QStringLiteral("largest"));
    QCOMPARE(model.textSizePosition(), 2);
    QCOMPARE(model.textSizeAccessibleValue(), QStringLiteral("Largest (120%)"));
    model.moveTextSizeSlider(0.49);
    QCOMPARE(defaults_->stringValue(AppearanceSettingsModel::textSizeKey), QStringLiteral("standard"));
    // One signal for each of the two moves, since each changed the size.
    QCOMPARE(changes.size(), 2);
    // A stored text that is no size reads as standard.
    defaults_->setValue(AppearanceSettingsModel::textSizeKey, QStringLiteral("huge"));
    QCOMPARE(model.textSizePosition(), 0);
    // Moving the text size slider sends no analytics event.
    QVERIFY(events_.isEmpty());
}

void tst_AppearanceSettingsModel::selectedCard_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("selectedTheme");
    QTest::addColumn<int>("index");
    // A missing value reads as "System", the card at index 0.
    QTest::newRow("never chosen") << std::optional<QString>() << "System" << 0;
    QTest::newRow("Light") << std::optional<QString>(QStringLiteral("Light")) << "Light" << 1;
    QTest::newRow("Dark") << std::optional<QString>(QStringLiteral("Dark")) << "Dark" << 2;
    // Themes are matched exactly. The stored text is handed back as it is, but -1 leaves no card
    // selected.
    QTest::newRow("other letter case") << std::optional<QString>(QStringLiteral("dark")) << "dark" << -1;
    QTest::newRow("no theme") << std::optional<QString>(QStringLiteral("Sepia")) << "Sepia" << -1;
}

void tst_AppearanceSettingsModel::selectedCard()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, selectedTheme);
    QFETCH(int, index);
    // With no value in the row nothing is written, so the key stays absent instead of holding an
    // empty text.
    if (stored)
        defaults_->setValue(AppearanceSettingsModel::themeKey, *stored);
    AppearanceSettingsModel model(*defaults_, sink());
    QCOMPARE(model.selectedTheme(), selectedTheme);
    QCOMPARE(model.selectedThemeIndex(), index);
}

void tst_AppearanceSettingsModel::themeEventOnlyOnAChange_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("events");
    // An absent value already counts as System, so no event is due, yet the choice is still
    // written: the test below finds it in the defaults.
    QTest::newRow("System again, never chosen") << std::optional<QString>() << 0 << QStringList{};
    QTest::newRow("Dark, never chosen") << std::optional<QString>() << 2 << QStringList{"Dark"};
    QTest::newRow("Light again") << std::optional<QString>(QStringLiteral("Light")) << 1 << QStringList{};
    // The event names the new theme, not the one it replaces.
    QTest::newRow("Light to System") << std::optional<QString>(QStringLiteral("Light")) << 0 << QStringList{"System"};
    // Replacing a stored value that is no theme counts as a change.
    QTest::newRow("dark to Dark") << std::optional<QString>(QStringLiteral("dark")) << 2 << QStringList{"Dark"};
}

void tst_AppearanceSettingsModel::themeEventOnlyOnAChange()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(int, chosen);
    QFETCH(QStringList, events);
    if (stored)
        defaults_->setValue(AppearanceSettingsModel::themeKey, *stored);
    AppearanceSettingsModel model(*defaults_, sink());
    model.chooseTheme(chosen);
    QCOMPARE(model.selectedThemeIndex(), chosen);
    // The index of a card is also its place in allAppThemes, so reordering that list changes which
    // theme a card stores.
    QCOMPARE(defaults_->stringValue(AppearanceSettingsModel::themeKey), rawValue(allAppThemes[chosen]));
    QStringList sent;
    for (const auto& [name, parameters] : events_) {
        QCOMPARE(name, QStringLiteral("Settings.themeChanged"));
        // Checks the full set of keys, so an extra parameter would fail here.
        QCOMPARE(parameters.keys(), QStringList{QStringLiteral("theme")});
        sent.append(parameters.value(QStringLiteral("theme")));
    }
    // Comparing whole lists checks the number of events as well: an empty list means none was
    // sent.
    QCOMPARE(sent, events);
}

void tst_AppearanceSettingsModel::texts()
{
    // The labels stand in slider order, steps 0, 1 and 2.
    QCOMPARE(textSizeLabels(),
             (QStringList{QStringLiteral("Standard"), QStringLiteral("Larger (110%)"), QStringLiteral("Largest (120%)")}));
    const QVariantList themes = AppearanceSettingsModel::themes();
    QCOMPARE(themes.size(), 3);
    // Index 2 is the same Dark card that chooseTheme(2) selects above.
    QCOMPARE(themes[2].toMap().value(QStringLiteral("theme")).toString(), QStringLiteral("Dark"));
    QCOMPARE(themes[2].toMap().value(QStringLiteral("accessibleName")).toString(), QStringLiteral("Dark theme"));
}

QTEST_GUILESS_MAIN(tst_AppearanceSettingsModel)
#include "tst_AppearanceSettingsModel.moc"
