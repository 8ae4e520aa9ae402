#include "support/CatalogVocabulary.h"
#include "support/Localizable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace tarnova;

namespace {

struct UsedKey {
    QString key;
    QString source;
    // Marked as a wording only macOS shows.
    bool macOSOnly = false;
};

// Collected from the program's sources when the test is built.
const QList<UsedKey> usedKeys = {
#include "UsedLocalizableKeys.inc"
};

// Arguments that fit a key written with its own placeholders ("%@", "%lld").
QList<LocalizedArgument> argumentsFor(const QString& key)
{
    static const QRegularExpression placeholder(QStringLiteral("%(@|lld|ld|d)"));
    QList<LocalizedArgument> arguments;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(key))
        arguments.append(match.captured(1) == QLatin1String("@") ? LocalizedArgument(QStringLiteral("X"))
                                                                   : LocalizedArgument(qint64(7)));
    return arguments;
}

} // namespace

class tst_Localizable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatting_data();
    void formatting();
    void accessorsFallBackToTheirArguments();
    void keysWithoutArgumentsFallBackToTheKey();
    void faultyWordingFallsBackToDefault();
    void shippedWordingsFitTheirArguments();
    void shippedTableHoldsEveryKeyTheSourcesUse();
    void wordingsShownHereNameNoOtherSystem();
};

void tst_Localizable::formatting_data()
{
    QTest::addColumn<QString>("wording");
    QTest::addColumn<QList<LocalizedArgument>>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QStringLiteral("Hello %@!") << QList<LocalizedArgument>{QStringLiteral("you")}
                          << QStringLiteral("Hello you!");
    QTest::newRow("integer") << QStringLiteral("%lld Days") << QList<LocalizedArgument>{qint64(30)}
                             << QStringLiteral("30 Days");
    QTest::newRow("exit status") << QStringLiteral("failed (exit %d).") << QList<LocalizedArgument>{qint64(1)}
                                 << QStringLiteral("failed (exit 1).");
    QTest::newRow("positional") << QStringLiteral("%2$lld casks in %1$@")
                                << QList<LocalizedArgument>{QStringLiteral("~/Brewfile"), qint64(12)}
                                << QStringLiteral("12 casks in ~/Brewfile");
    QTest::newRow("percent") << QStringLiteral("%lld%% done") << QList<LocalizedArgument>{qint64(50)}
                             << QStringLiteral("50% done");
    QTest::newRow("argument text is not reformatted")
        << QStringLiteral("%@") << QList<LocalizedArgument>{QStringLiteral("%@ %lld")} << QStringLiteral("%@ %lld");
}

void tst_Localizable::formatting()
{
    QFETCH(QString, wording);
    QFETCH(QList<LocalizedArgument>, arguments);
    QFETCH(QString, expected);
    QCOMPARE(formatLocalized(wording, arguments), expected);
}

void tst_Localizable::accessorsFallBackToTheirArguments()
{
    LocalizationTable::Override table({});
    QCOMPARE(LocalizedStringResource::shelfSetupIgnoredCount(3).toString(), QStringLiteral("3"));
    QCOMPARE(LocalizedStringResource::shelfSetupBrewfileExportSaved(QStringLiteral("~/Brewfile"), 12).toString(),
             QStringLiteral("~/Brewfile12"));
    QCOMPARE(LocalizedStringResource::maintenanceWidgetSyncLatest(QString()).toString(), QString());
    QCOMPARE(LocalizedStringResource::maintenanceWidgetSyncLatest(QString()).key,
             QStringLiteral("maintenance.widget.sync.latest"));
}

void tst_Localizable::keysWithoutArgumentsFallBackToTheKey()
{
    LocalizationTable::Override table({{QStringLiteral("sidebar.installed"), QStringLiteral("Installed")}});
    QCOMPARE(localized(QStringLiteral("sidebar.installed")), QStringLiteral("Installed"));
    QCOMPARE(localized(QStringLiteral("sidebar.updates")), QStringLiteral("sidebar.updates"));
}

void tst_Localizable::faultyWordingFallsBackToDefault()
{
    LocalizationTable::Override table({
        {QStringLiteral("shelfSetup.ignoredCount"), QStringLiteral("%@ ignored")},
        {QStringLiteral("maintenance.disk.total"), QStringLiteral("%@ of %@")},
        {QStringLiteral("alert.adopt.title"), QStringLiteral("Adopt %s?")},
    });
    QCOMPARE(LocalizedStringResource::shelfSetupIgnoredCount(3).toString(), QStringLiteral("3"));
    QCOMPARE(LocalizedStringResource::maintenanceDiskTotal(QStringLiteral("1 GB")).toString(), QStringLiteral("1 GB"));
    QCOMPARE(LocalizedStringResource::alertAdoptTitle(QStringLiteral("Foo")).toString(), QStringLiteral("Foo"));
}

void tst_Localizable::shippedWordingsFitTheirArguments()
{
    // A wording whose placeholders do not match its accessor would silently
    // show the bare arguments instead of the sentence.
    const auto& signatures = LocalizedStringResource::accessorSignatures();
    QCOMPARE(signatures.size(), 35);
    QList<std::pair<QString, QStringList>> keyed = signatures;
    keyed.append({QStringLiteral("error.caskConflict"), {QStringLiteral("string"), QStringLiteral("string"), QStringLiteral("string")}});
    keyed.append({QStringLiteral("shelfSetup.brewfile.sheet.pouring"), {QStringLiteral("string"), QStringLiteral("int"), QStringLiteral("int")}});
    keyed.append({QStringLiteral("shelfSetup.brewfile.sheet.doneWithFailures"), {QStringLiteral("int"), QStringLiteral("int"), QStringLiteral("int")}});
    for (const auto& [key, kinds] : keyed) {
        const std::optional<QString> wording = LocalizationTable::shared().entry(key);
        QVERIFY2(wording.has_value(), qPrintable(key));
        QList<LocalizedArgument> arguments;
        for (const QString& kind : kinds)
            arguments.append(kind == QLatin1String("int") ? LocalizedArgument(qint64(7)) : LocalizedArgument(QStringLiteral("X")));
        QVERIFY2(formatLocalized(*wording, arguments).has_value(), qPrintable(key));
    }
}

void tst_Localizable::shippedTableHoldsEveryKeyTheSourcesUse()
{
    // Every way of naming a key reaches the list: a literal handed to a
    // lookup, one marked where it is written, and one a QML file looks up.
    const auto collected = [](const QString& key) {
        return std::any_of(usedKeys.cbegin(), usedKeys.cend(), [&](const UsedKey& used) { return used.key == key; });
    };
    QVERIFY(collected(QStringLiteral("Year")));
    QVERIFY(collected(QStringLiteral("Top Charts")));
    // A key a QML file hands to Localized.text.
    QVERIFY(collected(QStringLiteral("More actions")));

    QStringList missing;
    for (const UsedKey& used : usedKeys) {
        const std::optional<QString> wording = LocalizationTable::shared().entry(used.key);
        const QList<LocalizedArgument> arguments = argumentsFor(used.key);
        // A wording whose placeholders do not fit shows the bare arguments.
        if (!wording || (!arguments.isEmpty() && !formatLocalized(*wording, arguments)))
            missing.append(used.key + QStringLiteral(" (") + used.source + QLatin1Char(')'));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the table: ") + missing.join(QStringLiteral("; "))));
    QCOMPARE(title(RecentlyAddedWindow::days30), QStringLiteral("30 Days"));
}

void tst_Localizable::wordingsShownHereNameNoOtherSystem()
{
#if defined(Q_OS_MACOS)
    QSKIP("On macOS the Mac wordings are the right ones.");
#endif
    // A key counts as macOS's alone when every source that names it marks it so.
    QSet<QString> macOSOnly;
    QSet<QString> shownHere;
    for (const UsedKey& used : usedKeys)
        (used.macOSOnly ? macOSOnly : shownHere).insert(used.key);
    macOSOnly.subtract(shownHere);
    QVERIFY(macOSOnly.contains(QStringLiteral("help.permissions.grant")));

    QFile file(QStringLiteral(":/tarnova/Localizable/en.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(!table.isEmpty());
    static const QRegularExpression otherSystem(
        QStringLiteral("\\b(Mac|Macs|macOS|Finder|System Settings|System Preferences|App Store|Apple|Dock)\\b"));
    QStringList offending;
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        if (macOSOnly.contains(entry.key()))
            continue;
        // A wording with plural forms holds one text per form.
        const QJsonValue value = entry.value();
        const QJsonArray forms = value.isObject() ? QJsonArray::fromVariantList(value.toObject().toVariantMap().values())
                                                  : QJsonArray{value};
        for (const QJsonValue& form : forms) {
            if (form.toString().contains(otherSystem))
                offending.append(entry.key());
        }
    }
    QVERIFY2(offending.isEmpty(), qPrintable(QStringLiteral("names macOS here: ") + offending.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(tst_Localizable)
#include "tst_Localizable.moc"
