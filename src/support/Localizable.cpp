/*
 * Looks up display text by key and fills in its arguments. A JSON resource chosen by locale is
 * parsed once into a table whose entries hold wordings by plural category.
 * LocalizedStringResource::toString drives a lookup: it takes the table in force, lets the entry
 * pick a form from an integer among the arguments, and has formatLocalized insert the arguments,
 * returning the default text if a step yields nothing. An Override swaps in another table for its
 * lifetime, through a slot guarded by a mutex.
 */
#include "Localizable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>

#include <array>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found at
// global scope; inside tarnova it would fail to link.
static void initLocalizableResource()
{
    Q_INIT_RESOURCE(localizable);
}

namespace tarnova {
namespace {

// A file that parses to no entries counts as missing, so loadedTable moves on to its next
// candidate. The file name also becomes the table's language and so selects its plural rule.
std::optional<LocalizationTable> loadTable(const QString& name)
{
    QFile file(QStringLiteral(":/tarnova/Localizable/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, LocalizedWording> entries = LocalizationTable::parse(file.readAll());
    if (entries.isEmpty())
        return std::nullopt;
    return LocalizationTable(std::move(entries), name);
}

const LocalizationTable& loadedTable()
{
    // Built once, safely under concurrent first use.
    static const LocalizationTable table = [] {
        initLocalizableResource();
        const QLocale locale;
        // For the locale pt_BR this tries pt_BR.json, then pt.json, and then en.json below. If
        // none loads, the table is empty and lookups fall back to their default text. The locale
        // is read once, so a later change has no effect.
        for (const QString& candidate : {locale.name(), locale.name().section(QLatin1Char('_'), 0, 0)}) {
            if (std::optional<LocalizationTable> loaded = loadTable(candidate))
                return std::move(*loaded);
        }
        return loadTable(QStringLiteral("en")).value_or(LocalizationTable({}, QStringLiteral("en")));
    }();
    return table;
}

struct OverrideSlot {
    QMutex mutex;
    std::optional<LocalizationTable> table;
};

OverrideSlot& overrideSlot()
{
    static OverrideSlot slot;
    return slot;
}

QString argumentText(const LocalizedArgument& argument)
{
    if (const auto* text = std::get_if<QString>(&argument))
        return *text;
    return QString::number(std::get<qint64>(argument));
}

// The CLDR rule families for whole numbers, each with the languages that
// follow it; a language not listed counts as English does.
enum class PluralRule { english, french, none, eastSlavic, polish, czech, arabic };

PluralRule pluralRule(QStringView language)
{
    static const QHash<QString, PluralRule> rules = [] {
        QHash<QString, PluralRule> table;
        const std::pair<PluralRule, const char*> families[] = {
            {PluralRule::french, "fr ff hy kab pt"},
            {PluralRule::none, "ja zh ko th vi id ms lo my km yue bo dz ig ii jv kea ses sg to wo yo"},
            {PluralRule::eastSlavic, "ru uk be"},
            {PluralRule::polish, "pl"},
            {PluralRule::czech, "cs sk"},
            {PluralRule::arabic, "ar ars"},
        };
        for (const auto& [rule, names] : families)
            for (const QString& name : QString::fromLatin1(names).split(QLatin1Char(' ')))
                table.insert(name, rule);
        return table;
    }();
    qsizetype end = 0;
    // Keeps the part before the first _ or -, so pt_BR is looked up as pt and follows the French
    // rule.
    while (end < language.size() && language.at(end) != QLatin1Char('_') && language.at(end) != QLatin1Char('-'))
        ++end;
    return rules.value(language.left(end).toString().toLower(), PluralRule::english);
}

constexpr std::array<std::pair<PluralCategory, QLatin1StringView>, 6> categoryNames{{
    {PluralCategory::zero, QLatin1StringView("zero")},
    {PluralCategory::one, QLatin1StringView("one")},
    {PluralCategory::two, QLatin1StringView("two")},
    {PluralCategory::few, QLatin1StringView("few")},
    {PluralCategory::many, QLatin1StringView("many")},
    {PluralCategory::other, QLatin1StringView("other")},
}};

} // namespace

PluralCategory pluralCategory(const QString& language, qint64 count)
{
    // The rules read the number without its sign.
    const quint64 n = count < 0 ? 0 - quint64(count) : quint64(count);
    const quint64 lastDigit = n % 10;
    const quint64 lastTwo = n % 100;
    // True for endings 2 to 4 except the teens: 22 and 104 qualify, 12 and 113 do not.
    const bool fewEnding = lastDigit >= 2 && lastDigit <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
    switch (pluralRule(language)) {
    case PluralRule::english:
        return n == 1 ? PluralCategory::one : PluralCategory::other;
    case PluralRule::french:
        if (n <= 1)
            return PluralCategory::one;
        // Whole millions ("1 million de fichiers").
        return n % 1000000 == 0 ? PluralCategory::many : PluralCategory::other;
    case PluralRule::none:
        return PluralCategory::other;
    case PluralRule::eastSlavic:
        // 21 and 101 take one; 11 and 111 do not and end up as many, as does 5.
        if (lastDigit == 1 && lastTwo != 11)
            return PluralCategory::one;
        return fewEnding ? PluralCategory::few : PluralCategory::many;
    case PluralRule::polish:
        // Here one is for the number 1 alone, so 21 gives many, unlike in the rule above.
        if (n == 1)
            return PluralCategory::one;
        return fewEnding ? PluralCategory::few : PluralCategory::many;
    case PluralRule::czech:
        if (n == 1)
            return PluralCategory::one;
        return n >= 2 && n <= 4 ? PluralCategory::few : PluralCategory::other;
    case PluralRule::arabic:
        // Indexing stays in bounds because n is at most 2. From there the last two digits decide:
        // 103 is few, 111 is many, and 100 to 102 are other.
        if (n <= 2)
            return std::array{PluralCategory::zero, PluralCategory::one, PluralCategory::two}[n];
        if (lastTwo >= 3 && lastTwo <= 10)
            return PluralCategory::few;
        return lastTwo >= 11 ? PluralCategory::many : PluralCategory::other;
    }
    return PluralCategory::other;
}

QString pluralCategoryName(PluralCategory category)
{
    for (const auto& [candidate, name] : categoryNames)
        if (candidate == category)
            return name;
    return QStringLiteral("other");
}

// Unknown names give nullopt, which is how parse skips countArgument and other keys that are not
// forms.
std::optional<PluralCategory> pluralCategoryNamed(QStringView name)
{
    for (const auto& [category, candidate] : categoryNames)
        if (name == candidate)
            return category;
    return std::nullopt;
}

// An override replaces the loaded table as a whole: a key it lacks is not searched for in the
// loaded one.
const LocalizationTable& LocalizationTable::shared()
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    if (slot.table)
        return *slot.table;
    return loadedTable();
}

LocalizationTable::LocalizationTable(const QHash<QString, QString>& entries)
{
    entries_.reserve(entries.size());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        entries_.insert(it.key(), LocalizedWording{{{PluralCategory::other, it.value()}}, std::nullopt});
}

std::optional<QString> LocalizationTable::entry(const QString& key) const
{
    return entry(key, {});
}

std::optional<QString> LocalizationTable::entry(const QString& key, const QList<LocalizedArgument>& arguments) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return std::nullopt;
    return it->form(language_, arguments);
}

// Accepts a string, or an object with plural names as keys. Malformed JSON gives an empty object
// and so no entries; values of other types and objects with no usable form are dropped, which
// makes their keys look missing.
QHash<QString, LocalizedWording> LocalizationTable::parse(const QByteArray& json)
{
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QHash<QString, LocalizedWording> entries;
    entries.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        LocalizedWording wording;
        if (it.value().isString()) {
            wording.forms.insert(PluralCategory::other, it.value().toString());
        } else if (it.value().isObject()) {
            const QJsonObject forms = it.value().toObject();
            for (auto form = forms.begin(); form != forms.end(); ++form) {
                if (const auto category = pluralCategoryNamed(form.key()); category && form.value().isString())
                    wording.forms.insert(*category, form.value().toString());
            }
            // Counted from 1, as positional placeholders ("%2$lld") are.
            if (const int position = forms.value(QLatin1String("countArgument")).toInt(); position >= 1)
                wording.countArgument = position - 1;
        }
        if (!wording.forms.isEmpty())
            entries.insert(it.key(), std::move(wording));
    }
    return entries;
}

LocalizationTable::Override::Override(const QHash<QString, QString>& entries)
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    slot.table.emplace(entries);
}

LocalizationTable::Override::Override(QHash<QString, LocalizedWording> entries, QString language)
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    slot.table.emplace(std::move(entries), std::move(language));
}

// Empties the single slot instead of restoring an earlier table, so overrides do not nest.
LocalizationTable::Override::~Override()
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    slot.table.reset();
}

// The count is the argument that countArgument points at or, when that is unset, the first
// integer. In English, 1 picks one and 5 picks other. Without a count, or without a form for its
// category, the other form is used; if that is absent too, the result is nullopt.
std::optional<QString> LocalizedWording::form(const QString& language, const QList<LocalizedArgument>& arguments) const
{
    std::optional<qint64> count;
    if (countArgument) {
        if (*countArgument < arguments.size())
            if (const auto* number = std::get_if<qint64>(&arguments.at(*countArgument)))
                count = *number;
    } else {
        for (const LocalizedArgument& argument : arguments) {
            if (const auto* number = std::get_if<qint64>(&argument)) {
                count = *number;
                break;
            }
        }
    }
    if (count) {
        const auto it = forms.constFind(pluralCategory(language, *count));
        if (it != forms.constEnd())
            return *it;
    }
    const auto other = forms.constFind(PluralCategory::other);
    if (other == forms.constEnd())
        return std::nullopt;
    return *other;
}

// Accepts %@ for text and %d, %ld or %lld for integers, each with an optional position such as
// %2$@, and %% for a percent sign. Anything else gives nullopt, as does a missing argument or one
// of the wrong type, so a half-filled sentence is not returned. Surplus arguments are ignored.
std::optional<QString> formatLocalized(const QString& wording, const QList<LocalizedArgument>& arguments)
{
    QString result;
    result.reserve(wording.size() + 16);
    qsizetype nextArgument = 0;
    const qsizetype length = wording.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = wording.at(i);
        if (c != QLatin1Char('%')) {
            result.append(c);
            continue;
        }
        if (++i >= length)
            return std::nullopt;
        if (wording.at(i) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            continue;
        }
        // Optional position: digits followed by '$'.
        qsizetype index = nextArgument;
        qsizetype digitsEnd = i;
        while (digitsEnd < length && wording.at(digitsEnd).isDigit())
            ++digitsEnd;
        // A numbered placeholder leaves nextArgument alone. Digits without a $ are not skipped, so
        // a width as in %5d fails the checks below.
        if (digitsEnd > i && digitsEnd < length && wording.at(digitsEnd) == QLatin1Char('$')) {
            index = wording.mid(i, digitsEnd - i).toLongLong() - 1;
            i = digitsEnd + 1;
            if (i >= length || index < 0)
                return std::nullopt;
        } else {
            ++nextArgument;
        }
        bool wantsText = false;
        const QStringView rest = QStringView(wording).mid(i);
        if (rest.startsWith(QLatin1Char('@'))) {
            wantsText = true;
        } else if (rest.startsWith(QLatin1String("lld"))) {
            // Leaves i on the last letter of the placeholder; the loop's own increment then steps
            // past it.
            i += 2;
        } else if (rest.startsWith(QLatin1String("ld"))) {
            i += 1;
        } else if (!rest.startsWith(QLatin1Char('d'))) {
            return std::nullopt;
        }
        if (index >= arguments.size())
            return std::nullopt;
        const LocalizedArgument& argument = arguments.at(index);
        if (wantsText != std::holds_alternative<QString>(argument))
            return std::nullopt;
        result.append(argumentText(argument));
    }
    return result;
}

QString LocalizedStringResource::toString() const
{
    const std::optional<QString> wording = LocalizationTable::shared().entry(key, arguments);
    if (!wording)
        return defaultValue;
    // Without arguments the wording is returned untouched, so a percent sign in it needs no
    // doubling.
    if (arguments.isEmpty())
        return *wording;
    return formatLocalized(*wording, arguments).value_or(defaultValue);
}

// The default text is the arguments run together: foo and 3 give foo3. It is shown when the table
// has no fitting entry.
LocalizedStringResource LocalizedStringResource::withArguments(const QString& key, QList<LocalizedArgument> arguments)
{
    QString defaultValue;
    for (const LocalizedArgument& argument : arguments)
        defaultValue += argumentText(argument);
    return {key, defaultValue, std::move(arguments)};
}

LocalizedStringResource makeLocalizedResourceInt(const QString& key, qint64 value)
{
    return LocalizedStringResource::withArguments(key, {value});
}

LocalizedStringResource makeLocalizedResourceString(const QString& key, const QString& value)
{
    return LocalizedStringResource::withArguments(key, {value});
}

LocalizedStringResource makeLocalizedResourceStringString(const QString& key, const QString& first, const QString& second)
{
    return LocalizedStringResource::withArguments(key, {first, second});
}

// Since text is argument 1, a wording that puts the number first needs %2$lld. Unless the entry
// sets countArgument, value is also the count, as form() passes over the text when looking for an
// integer.
LocalizedStringResource makeLocalizedResourceStringInt(const QString& key, const QString& text, qint64 value)
{
    return LocalizedStringResource::withArguments(key, {text, value});
}

QString localized(const QString& key)
{
    return LocalizedStringResource::plain(key).toString();
}

QString localized(const QString& key, const QList<LocalizedArgument>& arguments)
{
    return LocalizedStringResource::withArguments(key, arguments).toString();
}

} // namespace tarnova
