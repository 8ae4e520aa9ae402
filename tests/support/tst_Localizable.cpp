/*
 * Checks the lookup of localized texts, from filling placeholders to choosing plural forms, and
 * then the shipped table itself. The earlier tests put small tables in place through
 * LocalizationTable::Override, so they do not depend on shipped wordings. The later ones read the
 * shared table and compare it with the accessors, with the keys collected from the sources and
 * with full sentences. The override and the default locale are state shared by the whole process,
 * so a test that changes either has to undo it before the next one runs.
 */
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

// The generated list fills these fields by position, so their order must match its entries. A key
// may occur several times, once for each source that names it, and the marks of those entries can
// differ.
struct UsedKey {
    QString key;
    // Shown in parentheses after the key when the table lacks it, to lead the reader to the place
    // of use.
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
    // Matches placeholders without a position, the way they stand in keys. A dotted key such as
    // sidebar.installed has none and so gets no arguments.
    static const QRegularExpression placeholder(QStringLiteral("%(@|lld|ld|d)"));
    QList<LocalizedArgument> arguments;
    // Arguments follow the order of the placeholders: 'Updating %lld of %lld' gives 7 and 7, while
    // a key with %@ and then %d gives X and 7.
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(key))
        arguments.append(match.captured(1) == QLatin1String("@") ? LocalizedArgument(QStringLiteral("X"))
                                                                   : LocalizedArgument(qint64(7)));
    return arguments;
}

// Whether every form of a shipped wording fits the arguments; false for a key
// the table lacks.
bool everyFormFits(const QString& key, const QList<LocalizedArgument>& arguments)
{
    const auto& entries = LocalizationTable::shared().entries();
    const auto it = entries.constFind(key);
    // The general form is required because it stands in for a missing category and is what a
    // lookup without arguments reads.
    if (it == entries.constEnd() || !it->forms.contains(PluralCategory::other))
        return false;
    // Without arguments, being in the table is enough. The key shelfSetup.ignoredCount shows no
    // placeholders although its wording has one, so formatting it with nothing would fail wrongly.
    // Otherwise a form that does not fit makes formatLocalized return no value. Iterating the map
    // yields the texts, not the categories.
    return arguments.isEmpty()
        || std::all_of(it->forms.cbegin(), it->forms.cend(),
                       [&](const QString& form) { return formatLocalized(form, arguments).has_value(); });
}

} // namespace

// Qt Test runs the slots in the order declared here and calls a slot ending in _data first to fill
// the rows of its partner.
class tst_Localizable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatting_data();
    void formatting();
    void countsAreGroupedCodesAreNot_data();
    void countsAreGroupedCodesAreNot();
    void pluralCategoryOfCount_data();
    void pluralCategoryOfCount();
    void countPicksTheForm_data();
    void countPicksTheForm();
    void tableFileHoldsFormsAndPlainWordings();
    void accessorsFallBackToTheirArguments();
    void keysWithoutArgumentsFallBackToTheKey();
    void faultyWordingFallsBackToDefault();
    void shippedWordingsFitTheirArguments();
    void shippedTableHoldsEveryKeyTheSourcesUse();
    void shippedCountedWordingsHaveTheirSingular();
    void shippedCountedTexts_data();
    void shippedCountedTexts();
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
    // An exit status is written with %d, which takes the same 64-bit argument as %lld but is
    // formatted as a code, without grouping.
    QTest::newRow("exit status") << QStringLiteral("failed (exit %d).") << QList<LocalizedArgument>{qint64(1)}
                                 << QStringLiteral("failed (exit 1).");
    // Positions let a translation change the word order: %2$lld takes the second argument, 12,
    // although it comes first in the text.
    QTest::newRow("positional") << QStringLiteral("%2$lld casks in %1$@")
                                << QList<LocalizedArgument>{QStringLiteral("~/Brewfile"), qint64(12)}
                                << QStringLiteral("12 casks in ~/Brewfile");
    QTest::newRow("percent") << QStringLiteral("%lld%% done") << QList<LocalizedArgument>{qint64(50)}
                             << QStringLiteral("50% done");
    // Inserted text must not be scanned again, or a file name containing %@ would use up arguments
    // meant for the wording.
    QTest::newRow("argument text is not reformatted")
        << QStringLiteral("%@") << QList<LocalizedArgument>{QStringLiteral("%@ %lld")} << QStringLiteral("%@ %lld");
}

void tst_Localizable::formatting()
{
    QFETCH(QString, wording);
    QFETCH(QList<LocalizedArgument>, arguments);
    QFETCH(QString, expected);
    // The result is an optional, so a wording that does not fit fails the row instead of passing
    // for empty text.
    QCOMPARE(formatLocalized(wording, arguments), expected);
}

// The placeholder decides the style: %lld and %ld are counts and get the locale's group
// separators, %d is a code and stays bare.
void tst_Localizable::countsAreGroupedCodesAreNot_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("wording");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("count") << english << QStringLiteral("%lld casks") << qint64(7289) << QStringLiteral("7,289 casks");
    QTest::newRow("small count") << english << QStringLiteral("%ld casks") << qint64(12) << QStringLiteral("12 casks");
    QTest::newRow("German count") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("%lld casks")
                                  << qint64(7289) << QStringLiteral("7.289 casks");
    // As a count this would read -1,009, which nobody could look up as an error code.
    QTest::newRow("code") << english << QStringLiteral("error %d") << qint64(-1009) << QStringLiteral("error -1009");
    // Without a locale of the user's the table is English, so are its counts.
    QTest::newRow("C locale") << QLocale::c() << QStringLiteral("%lld") << qint64(1234567) << QStringLiteral("1,234,567");
}

void tst_Localizable::countsAreGroupedCodesAreNot()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, wording);
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    // A default-constructed QLocale is a copy of the current default, kept here to be put back.
    const QLocale previous;
    QLocale::setDefault(locale);
    const std::optional<QString> text = formatLocalized(wording, {number});
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // this row's locale set for the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(text, expected);
}

void tst_Localizable::pluralCategoryOfCount_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QStringList>("categories");
    // Chosen around the usual borders: 11 and 12 against 21 and 22, 101 against 111, a round
    // million, and -1, which takes the category of 1.
    const QList<qint64> counts{0, 1, 2, 3, 5, 11, 12, 21, 22, 25, 100, 101, 111, 1000000, -1};
    QTest::newRow("English") << QStringLiteral("en") << counts
                             << QStringList{"other", "one", "other", "other", "other", "other", "other", "other",
                                            "other", "other", "other", "other", "other", "other", "one"};
    // Only the language part of the name counts. The rows below also use a hyphen and a script
    // part, as in pt-BR and zh_Hans_CN.
    QTest::newRow("German, region named") << QStringLiteral("de_AT") << QList<qint64>{0, 1, 2}
                                          << QStringList{"other", "one", "other"};
    QTest::newRow("Dutch, Swedish, Italian, Spanish")
        << QStringLiteral("nl") << QList<qint64>{1, 21} << QStringList{"one", "other"};
    QTest::newRow("unknown language counts as English")
        << QStringLiteral("xx") << QList<qint64>{1, 2} << QStringList{"one", "other"};
    // French treats 0 like 1 and has a separate category for a round million, so its list differs
    // from the English one at exactly those two counts.
    QTest::newRow("French") << QStringLiteral("fr_FR") << counts
                            << QStringList{"one", "one", "other", "other", "other", "other", "other", "other",
                                           "other", "other", "other", "other", "other", "many", "one"};
    QTest::newRow("Brazilian Portuguese") << QStringLiteral("pt-BR") << QList<qint64>{0, 1, 2}
                                          << QStringList{"one", "one", "other"};
    QTest::newRow("Japanese") << QStringLiteral("ja") << QList<qint64>{0, 1, 2}
                              << QStringList{"other", "other", "other"};
    QTest::newRow("Chinese") << QStringLiteral("zh_Hans_CN") << QList<qint64>{1} << QStringList{"other"};
    // Russian goes by the last digits: 21 and 101 are one and 22 is few, but 11, 12 and 111 are
    // many in spite of their last digit.
    QTest::newRow("Russian") << QStringLiteral("ru") << counts
                             << QStringList{"many", "one", "few", "few", "many", "many", "many", "one",
                                            "few", "many", "many", "one", "many", "many", "one"};
    // The same rule as Russian: 31 ends in 1 and 34 in 4, while 14 belongs to the exception for 11
    // to 14.
    QTest::newRow("Ukrainian") << QStringLiteral("uk") << QList<qint64>{31, 34, 14}
                               << QStringList{"one", "few", "many"};
    // Unlike in Russian, one is for 1 alone, so 21 and 101 are many. 22 is still few.
    QTest::newRow("Polish") << QStringLiteral("pl") << counts
                            << QStringList{"many", "one", "few", "few", "many", "many", "many", "many",
                                           "few", "many", "many", "many", "many", "many", "one"};
    // Czech looks at the whole number, not its last digit, so 22 is other where Polish has few.
    QTest::newRow("Czech") << QStringLiteral("cs") << QList<qint64>{1, 4, 5, 22}
                           << QStringList{"one", "few", "other", "other"};
    // Arabic uses all six categories. Above 2 the last two digits decide: 3 to 10 are few and 11
    // to 99 are many, which leaves 100 and 102 as other.
    QTest::newRow("Arabic") << QStringLiteral("ar") << QList<qint64>{0, 1, 2, 3, 10, 11, 99, 100, 102}
                            << QStringList{"zero", "one", "two", "few", "few", "many", "many", "other", "other"};
}

void tst_Localizable::pluralCategoryOfCount()
{
    QFETCH(QString, language);
    QFETCH(QList<qint64>, counts);
    QFETCH(QStringList, categories);
    // The loop reads both lists by the same index, so a row with a category too few has to stop
    // here.
    QCOMPARE(counts.size(), categories.size());
    // The count is added to both sides so that a failure tells which one was wrong, for example
    // 'many 22' against 'few 22'.
    for (qsizetype i = 0; i < counts.size(); ++i)
        QCOMPARE(pluralCategoryName(pluralCategory(language, counts.at(i))) + QLatin1Char(' ') + QString::number(counts.at(i)),
                 categories.at(i) + QLatin1Char(' ') + QString::number(counts.at(i)));
}

void tst_Localizable::countPicksTheForm_data()
{
    // The forms are given as the JSON value of one entry, either an object of categories or a
    // plain string, so each row goes through the parser as well.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("forms");
    QTest::addColumn<QList<LocalizedArgument>>("arguments");
    QTest::addColumn<QString>("expected");
    const QByteArray english = R"({"one": "%lld cask", "other": "%lld casks"})";
    const QByteArray russian
        = R"({"one": "%lld приложение", "few": "%lld приложения", "many": "%lld приложений", "other": "%lld приложения"})";
    QTest::newRow("English one") << QStringLiteral("en") << english << QList<LocalizedArgument>{qint64(1)}
                                 << QStringLiteral("1 cask");
    QTest::newRow("English other") << QStringLiteral("en") << english << QList<LocalizedArgument>{qint64(0)}
                                   << QStringLiteral("0 casks");
    QTest::newRow("French zero is one") << QStringLiteral("fr")
                                        << QByteArray(R"({"one": "%lld app", "other": "%lld apps"})")
                                        << QList<LocalizedArgument>{qint64(0)} << QStringLiteral("0 app");
    // 23 ends in 3 and is not among the teens, so the few form is taken; 11 in the next row is
    // many.
    QTest::newRow("Russian few") << QStringLiteral("ru") << russian << QList<LocalizedArgument>{qint64(23)}
                                 << QStringLiteral("23 приложения");
    QTest::newRow("Russian many") << QStringLiteral("ru") << russian << QList<LocalizedArgument>{qint64(11)}
                                  << QStringLiteral("11 приложений");
    // 3 is few in Russian, but the entry has no such form, so the general one is used and not the
    // one form.
    QTest::newRow("missing category falls back to other")
        << QStringLiteral("ru") << QByteArray(R"({"one": "%lld файл", "other": "%lld файлов"})")
        << QList<LocalizedArgument>{qint64(3)} << QStringLiteral("3 файлов");
    QTest::newRow("Japanese has only other") << QStringLiteral("ja") << QByteArray(R"({"other": "%lld 個"})")
                                             << QList<LocalizedArgument>{qint64(1)} << QStringLiteral("1 個");
    QTest::newRow("first integer picks, text aside")
        << QStringLiteral("en") << QByteArray(R"({"one": "%@ lists %lld cask.", "other": "%@ lists %lld casks."})")
        << QList<LocalizedArgument>{QStringLiteral("Brewfile"), qint64(1)} << QStringLiteral("Brewfile lists 1 cask.");
    // countArgument is counted from 1, so 2 names the total. That is 1 here and gives 'app'; the
    // first integer, 0, would have given 'apps'.
    QTest::newRow("named count argument")
        << QStringLiteral("en")
        << QByteArray(R"({"countArgument": 2, "one": "%lld of %lld app", "other": "%lld of %lld apps"})")
        << QList<LocalizedArgument>{qint64(0), qint64(1)} << QStringLiteral("0 of 1 app");
    // A plain string is stored as the general form, so with a count of 1 there is no singular to
    // choose.
    QTest::newRow("plain wording takes any count") << QStringLiteral("en") << QByteArray(R"("%lld Days")")
                                                   << QList<LocalizedArgument>{qint64(1)} << QStringLiteral("1 Days");
}

void tst_Localizable::countPicksTheForm()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, forms);
    QFETCH(QList<LocalizedArgument>, arguments);
    QFETCH(QString, expected);
    const QHash<QString, LocalizedWording> entries = LocalizationTable::parse("{\"key\": " + forms + "}");
    // Catches an entry the parser dropped, which would otherwise show up below as a puzzling
    // fallback text.
    QCOMPARE(entries.size(), 1);
    // Must live until both lookups are done: they read this table and choose the form by this
    // language.
    LocalizationTable::Override table(entries, language);
    QCOMPARE(localized(QStringLiteral("key"), arguments), expected);
    // The direct lookup and the resource object have to agree, since the program can reach a
    // wording either way.
    QCOMPARE(LocalizedStringResource::withArguments(QStringLiteral("key"), arguments).toString(), expected);
}

void tst_Localizable::tableFileHoldsFormsAndPlainWordings()
{
    // An entry that is neither is left out rather than read as empty text.
    const QHash<QString, LocalizedWording> entries = LocalizationTable::parse(R"({
        "plain": "Plain",
        "counted": {"one": "%lld item", "other": "%lld items", "unknown": "dropped"},
        "number": 7,
        "noForms": {"single": "x"}
    })");
    // The number is left out, and so is noForms, whose single name is no category. The counted
    // entry loses just its unknown form and stays.
    QCOMPARE(entries.keys().size(), 2);
    QCOMPARE(entries.value(QStringLiteral("plain")).forms,
             (QMap<PluralCategory, QString>{{PluralCategory::other, QStringLiteral("Plain")}}));
    QCOMPARE(entries.value(QStringLiteral("counted")).forms,
             (QMap<PluralCategory, QString>{{PluralCategory::one, QStringLiteral("%lld item")},
                                            {PluralCategory::other, QStringLiteral("%lld items")}}));
    LocalizationTable::Override table(entries, QStringLiteral("en"));
    // The plain lookup reads the general form.
    QCOMPARE(localized(QStringLiteral("counted")), QStringLiteral("%lld items"));
    // The dropped entry behaves like a key that was never in the table: the lookup returns the
    // key.
    QCOMPARE(localized(QStringLiteral("number")), QStringLiteral("number"));
}

void tst_Localizable::accessorsFallBackToTheirArguments()
{
    // With an empty table no accessor finds its wording, and each falls back to its arguments
    // joined without a separator, which is why the path and 12 run together below.
    LocalizationTable::Override table({});
    QCOMPARE(LocalizedStringResource::shelfSetupIgnoredCount(3).toString(), QStringLiteral("3"));
    QCOMPARE(LocalizedStringResource::shelfSetupBrewfileExportSaved(QStringLiteral("~/Brewfile"), 12).toString(),
             QStringLiteral("~/Brewfile12"));
    // An empty argument gives an empty text. The key must not appear in its place, though the
    // resource still carries it.
    QCOMPARE(LocalizedStringResource::maintenanceWidgetSyncLatest(QString()).toString(), QString());
    QCOMPARE(LocalizedStringResource::maintenanceWidgetSyncLatest(QString()).key,
             QStringLiteral("maintenance.widget.sync.latest"));
}

// Without arguments there is nothing else to show, so the key itself becomes the text.
void tst_Localizable::keysWithoutArgumentsFallBackToTheKey()
{
    LocalizationTable::Override table({{QStringLiteral("sidebar.installed"), QStringLiteral("Installed")}});
    QCOMPARE(localized(QStringLiteral("sidebar.installed")), QStringLiteral("Installed"));
    QCOMPARE(localized(QStringLiteral("sidebar.updates")), QStringLiteral("sidebar.updates"));
}

void tst_Localizable::faultyWordingFallsBackToDefault()
{
    // Three ways not to fit: text wanted where the accessor passes an integer, two placeholders
    // for one argument, and %s, which is not a known placeholder. Each has to end in the bare
    // argument rather than a half-filled sentence.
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
    // Adding or removing an accessor means changing this number. It also keeps the loop below from
    // passing on an empty list.
    QCOMPARE(signatures.size(), 35);
    // A copy, so that keys used with arguments but added by hand can join the accessors' own. For
    // these the kinds must be kept in step with the callers.
    QList<std::pair<QString, QStringList>> keyed = signatures;
    keyed.append({QStringLiteral("error.caskConflict"), {QStringLiteral("string"), QStringLiteral("string"), QStringLiteral("string")}});
    keyed.append({QStringLiteral("shelfSetup.brewfile.sheet.pouring"), {QStringLiteral("string"), QStringLiteral("int"), QStringLiteral("int")}});
    keyed.append({QStringLiteral("shelfSetup.brewfile.sheet.doneWithFailures"), {QStringLiteral("int"), QStringLiteral("int"), QStringLiteral("int")}});
    for (const auto& [key, kinds] : keyed) {
        QList<LocalizedArgument> arguments;
        // The values do not matter, only their kinds do, because a mismatch of kind or number is
        // what makes formatting fail.
        for (const QString& kind : kinds)
            arguments.append(kind == QLatin1String("int") ? LocalizedArgument(qint64(7)) : LocalizedArgument(QStringLiteral("X")));
        // Stops at the first wording that does not fit and names its key.
        QVERIFY2(everyFormFits(key, arguments), qPrintable(key));
    }
}

void tst_Localizable::shippedTableHoldsEveryKeyTheSourcesUse()
{
    // Every way of naming a key reaches the list: a literal handed to a
    // lookup, one marked where it is written, and one a QML file looks up.
    const auto collected = [](const QString& key) {
        return std::any_of(usedKeys.cbegin(), usedKeys.cend(), [&](const UsedKey& used) { return used.key == key; });
    };
    // These probes make sure the list was collected at all; if it were empty, the loop below would
    // find nothing missing and pass.
    QVERIFY(collected(QStringLiteral("Year")));
    QVERIFY(collected(QStringLiteral("Top Charts")));
    // A key a QML file hands to Localized.text.
    QVERIFY(collected(QStringLiteral("More actions")));

    QStringList missing;
    // Goes through the whole list before failing, so one run reports all the missing keys with
    // their sources.
    for (const UsedKey& used : usedKeys) {
        // A wording whose placeholders do not fit shows the bare arguments.
        if (!everyFormFits(used.key, argumentsFor(used.key)))
            missing.append(used.key + QStringLiteral(" (") + used.source + QLatin1Char(')'));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the table: ") + missing.join(QStringLiteral("; "))));
    // The loop checks that wordings fit, not what they say, so one title is also read from its
    // enum value to the finished text.
    QCOMPARE(title(RecentlyAddedWindow::days30), QStringLiteral("30 Days"));
}

void tst_Localizable::shippedCountedWordingsHaveTheirSingular()
{
    // Numbers that count nothing a noun or verb agrees with.
    const QStringList uncounted{
        QStringLiteral("%lld"),
        QStringLiteral("The operation couldn't be completed. (%@ error %lld.)"),
        QStringLiteral("The operation couldn't be completed. (%@ error %d.)"),
        QStringLiteral("Updating %lld of %lld"),
        QStringLiteral("`%@` failed (exit %d)."),
        QStringLiteral("`%@` failed (exit %d): %@"),
        QStringLiteral("formulae.brew.sh returned HTTP %lld."),
        QStringLiteral("settings.updates.status.httpStatus"),
        QStringLiteral("shelfSetup.brewfile.sheet.pouring"),
        QStringLiteral("shelfSetup.ignoredCount"),
    };
    // Accepts a position as well, as in %2$lld, because a wording may reorder its arguments.
    static const QRegularExpression integer(QStringLiteral("%([0-9]+\\$)?(lld|ld|d)"));
    QStringList withoutSingular;
    const auto& entries = LocalizationTable::shared().entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Gives an empty text if the general form is missing, which matches no placeholder and so
        // skips the entry.
        const QString other = it->forms.value(PluralCategory::other);
        // A new wording with an integer therefore needs a singular form or a place in the list
        // above. The general form is the one searched because all other forms are variations of
        // it.
        if (integer.match(other).hasMatch() && !uncounted.contains(it.key()) && !it->forms.contains(PluralCategory::one))
            withoutSingular.append(it.key());
    }
    // The entries come from a hash, whose order can change from run to run, so sorting keeps the
    // message stable.
    withoutSingular.sort();
    QVERIFY2(withoutSingular.isEmpty(), qPrintable(QStringLiteral("no singular: ") + withoutSingular.join(QStringLiteral("; "))));
}

void tst_Localizable::shippedCountedTexts_data()
{
    QTest::addColumn<LocalizedStringResource>("text");
    QTest::addColumn<QString>("expected");
    using R = LocalizedStringResource;
    // For wordings looked up by key, where the arguments have to be given in the order the table
    // expects.
    const auto keyed = [](const char* key, QList<LocalizedArgument> arguments) {
        return R::withArguments(QString::fromUtf8(key), std::move(arguments));
    };
    QTest::newRow("casks") << keyed("%lld casks", {qint64(1)}) << QStringLiteral("1 cask");
    QTest::newRow("no casks") << keyed("%lld casks", {qint64(0)}) << QStringLiteral("0 casks");
    QTest::newRow("advisories") << R::maintenanceHealthSummaryAdvisories(1) << QStringLiteral("1 advisory to review");
    QTest::newRow("items to review") << R::maintenanceSummaryReview(1) << QStringLiteral("1 item to review");
    QTest::newRow("items to review, more") << R::maintenanceSummaryReview(2) << QStringLiteral("2 items to review");
    // The verb and the pronoun change along with the noun, so the singular is a whole sentence of
    // its own and not the plural with one word replaced.
    QTest::newRow("update all") << R::alertUpdateAllConfirmation(1)
                                << QStringLiteral("Update 1 app now? If it is running, it may be closed while it updates.");
    QTest::newRow("skipped lines") << R::shelfSetupBrewfileSheetSkipped(1)
                                   << QStringLiteral("1 line was skipped because that app is already installed.");
    QTest::newRow("unimportable lines") << keyed("shelfSetup.brewfile.sheet.unimportable.header", {qint64(1)})
                                        << QStringLiteral("1 line can't be imported.");
    QTest::newRow("install button") << R::shelfSetupBrewfileSheetInstallButton(1) << QStringLiteral("Install 1 App");
    QTest::newRow("subtitle, count after text") << R::shelfSetupBrewfileSheetSubtitle(QStringLiteral("~/Brewfile"), 1)
                                                << QStringLiteral("~/Brewfile lists 1 cask.");
    // The accessor passes the path first and the count second, so this wording has to use
    // positions to put the count in front.
    QTest::newRow("saved, count placed first") << R::shelfSetupBrewfileExportSaved(QStringLiteral("~/Brewfile"), 1)
                                               << QStringLiteral("Saved 1 cask to “~/Brewfile”.");
    // The noun agrees with the total, the second argument. The first integer is 0 and would give
    // 'apps'.
    QTest::newRow("installed of one") << keyed("shelfSetup.brewfile.sheet.doneWithFailures", {qint64(0), qint64(1), qint64(1)})
                                      << QStringLiteral("Installed 0 of 1 app; 1 not installed.");
    // Here the total is 3 and the failures are 1. 'apps' shows that the form follows the total and
    // not the last count.
    QTest::newRow("installed of several, one failed")
        << keyed("shelfSetup.brewfile.sheet.doneWithFailures", {qint64(2), qint64(3), qint64(1)})
        << QStringLiteral("Installed 2 of 3 apps; 1 not installed.");
    QTest::newRow("installed casks") << R::maintenanceWidgetSyncMeta(1) << QStringLiteral("1 installed cask");
    QTest::newRow("managed apps") << R::maintenanceDiskAppsDesc(1)
                                  << QStringLiteral("Space used by the 1 app Homebrew manages.");
    QTest::newRow("operations") << keyed("%lld operations in progress", {qint64(1)})
                                << QStringLiteral("1 operation in progress");
    QTest::newRow("byte") << keyed("%lld bytes", {qint64(1)}) << QStringLiteral("1 byte");
    // The count comes before the size in the arguments, and the size is ready-made text, so it has
    // no part in choosing the form.
    QTest::newRow("left in the cache")
        << keyed("maintenance.disk.cache.left.notPermitted", {qint64(1), QStringLiteral("2 KB")})
        << QStringLiteral("1 item (2 KB) couldn't be removed: permission denied");
}

void tst_Localizable::shippedCountedTexts()
{
    QFETCH(LocalizedStringResource, text);
    // QTEST fetches the expected column itself. The text is resolved here, when the row runs, not
    // while the rows are being built.
    QTEST(text.toString(), "expected");
}

void tst_Localizable::wordingsShownHereNameNoOtherSystem()
{
#if defined(Q_OS_MACOS)
    // QSKIP returns from the test, so nothing below it runs on macOS.
    QSKIP("On macOS the Mac wordings are the right ones.");
#endif
    // A key counts as macOS's alone when every source that names it marks it so.
    QSet<QString> macOSOnly;
    // Keys named by at least one source without the mark. A key with mixed marks lands in both
    // sets, and subtracting this one leaves it to be checked.
    QSet<QString> shownHere;
    for (const UsedKey& used : usedKeys)
        (used.macOSOnly ? macOSOnly : shownHere).insert(used.key);
    macOSOnly.subtract(shownHere);
    // Shows that the marks reached the list; without them the set would be empty and Mac wordings
    // would be reported as offending.
    QVERIFY(macOSOnly.contains(QStringLiteral("help.permissions.grant")));

    QFile file(QStringLiteral(":/tarnova/Localizable/en.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    // Unreadable JSON gives an empty object, and the loop over it would pass without having
    // checked anything.
    QVERIFY(!table.isEmpty());
    // Whole words in this exact case, so Machine and Docker do not match. macOS needs its own
    // entry because Mac does not match inside it.
    static const QRegularExpression otherSystem(
        QStringLiteral("\\b(Mac|Macs|macOS|Finder|System Settings|System Preferences|App Store|Apple|Dock)\\b"));
    QStringList offending;
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        if (macOSOnly.contains(entry.key()))
            continue;
        // A wording with plural forms holds one text per form.
        const QJsonValue value = entry.value();
        // A plain wording becomes a list of one, so both shapes share the loop. A countArgument
        // among the values is a number, which toString turns into an empty text that cannot match.
        const QJsonArray forms = value.isObject() ? QJsonArray::fromVariantList(value.toObject().toVariantMap().values())
                                                  : QJsonArray{value};
        for (const QJsonValue& form : forms) {
            // A key is listed once for each form that matches, so it may appear twice in the
            // message.
            if (form.toString().contains(otherSystem))
                offending.append(entry.key());
        }
    }
    QVERIFY2(offending.isEmpty(), qPrintable(QStringLiteral("names macOS here: ") + offending.join(QStringLiteral("; "))));
}

// The table is read from the program's resources and no text is drawn, so a core application is
// enough.
QTEST_GUILESS_MAIN(tst_Localizable)
#include "tst_Localizable.moc"
