#include "Localizable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>

static void initLocalizableResource()
{
    Q_INIT_RESOURCE(localizable);
}

namespace tarnova {
namespace {

QHash<QString, QString> loadTable(const QString& language)
{
    QFile file(QStringLiteral(":/tarnova/Localizable/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QString> entries;
    entries.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        entries.insert(it.key(), it.value().toString());
    return entries;
}

const LocalizationTable& loadedTable()
{
    // Built once, safely under concurrent first use.
    static const LocalizationTable table = [] {
        initLocalizableResource();
        const QLocale locale;
        for (const QString& candidate : {locale.name(), locale.name().section(QLatin1Char('_'), 0, 0)}) {
            QHash<QString, QString> entries = loadTable(candidate);
            if (!entries.isEmpty())
                return LocalizationTable(std::move(entries));
        }
        return LocalizationTable(loadTable(QStringLiteral("en")));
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

} // namespace

const LocalizationTable& LocalizationTable::shared()
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    if (slot.table)
        return *slot.table;
    return loadedTable();
}

std::optional<QString> LocalizationTable::entry(const QString& key) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return std::nullopt;
    return *it;
}

LocalizationTable::Override::Override(QHash<QString, QString> entries)
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    slot.table.emplace(std::move(entries));
}

LocalizationTable::Override::~Override()
{
    OverrideSlot& slot = overrideSlot();
    QMutexLocker locker(&slot.mutex);
    slot.table.reset();
}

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
    const std::optional<QString> wording = LocalizationTable::shared().entry(key);
    if (!wording)
        return defaultValue;
    if (arguments.isEmpty())
        return *wording;
    return formatLocalized(*wording, arguments).value_or(defaultValue);
}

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
