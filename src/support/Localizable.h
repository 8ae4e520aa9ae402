#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace tarnova {

// Marks an English wording that is a key of "Localizable" where it is not
// handed straight to a lookup (an enumeration's raw value looked up later,
// a text passed through a helper). The build collects these together with
// every literal given directly to localized(), plain(), withArguments(),
// entry() or an accessor builder, and a test checks that the shipped table
// holds each of them; a key written any other way escapes that check.
#define LOCALIZABLE_TEXT(text) QStringLiteral(text)

// One argument of a localised text: "%@" takes text, "%lld" (or "%d") an integer.
using LocalizedArgument = std::variant<QString, qint64>;

// The CLDR plural categories a wording may have a form for.
enum class PluralCategory { zero, one, two, few, many, other };

// The category of a whole number in a language (a locale name such as "ru"
// or "pt_BR"), by that language's CLDR rule for integers; a language without
// a rule here counts as English does.
PluralCategory pluralCategory(const QString& language, qint64 count);
// The category's CLDR name ("one"), and the category of such a name.
QString pluralCategoryName(PluralCategory category);
std::optional<PluralCategory> pluralCategoryNamed(QStringView name);

// One entry of the table: a plain wording, or forms by plural category of
// which the count picks one.
struct LocalizedWording {
    // By category; a plain wording is the "other" form.
    QMap<PluralCategory, QString> forms;
    // The argument (from 0) whose integer picks the form; when none is
    // named, the first integer argument.
    std::optional<qsizetype> countArgument;

    bool operator==(const LocalizedWording&) const = default;

    // The form for these arguments: the count's category, else "other".
    std::optional<QString> form(const QString& language, const QList<LocalizedArgument>& arguments) const;
};

// The localisation table "Localizable": wordings keyed by dotted key or by
// their English wording, loaded once from the application's resources. A
// wording in the table's file is a string, or an object of forms by plural
// category ("one", "other", ...) with an optional "countArgument" (from 1).
class LocalizationTable {
public:
    // The table of the current locale's language, falling back to English.
    static const LocalizationTable& shared();

    // The plain wording of a key (the "other" form of one with forms).
    std::optional<QString> entry(const QString& key) const;
    // The wording of a key for these arguments, in the form their count asks for.
    std::optional<QString> entry(const QString& key, const QList<LocalizedArgument>& arguments) const;
    // Every entry, for the checks of the shipped table.
    const QHash<QString, LocalizedWording>& entries() const { return entries_; }
    // The language whose plural rule picks the forms.
    const QString& language() const { return language_; }

    // Reads a table file's JSON; an entry that is neither a string nor an
    // object of forms is left out.
    static QHash<QString, LocalizedWording> parse(const QByteArray& json);

    // Replaces the shared table's entries until the returned guard is dropped
    // (tests use it to model a table that lacks a key).
    class Override {
    public:
        explicit Override(const QHash<QString, QString>& entries);
        Override(QHash<QString, LocalizedWording> entries, QString language);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
    };

    explicit LocalizationTable(const QHash<QString, QString>& entries);
    LocalizationTable(QHash<QString, LocalizedWording> entries, QString language)
        : entries_(std::move(entries)), language_(std::move(language)) {}

private:
    QHash<QString, LocalizedWording> entries_;
    QString language_ = QStringLiteral("en");
};

// Formats a wording with its arguments. Placeholders: "%@" (text), "%lld",
// "%ld", "%d" (integer), positional forms such as "%2$@", and "%%". Gives
// nothing when a placeholder does not match the arguments in kind or number,
// so a faulty wording can never misread an argument.
std::optional<QString> formatLocalized(const QString& wording, const QList<LocalizedArgument>& arguments);

// A text looked up in "Localizable" when shown. The default value is what
// shows when the table has no entry: the key itself for a text without
// arguments, the arguments run together for one with arguments.
struct LocalizedStringResource {
    QString key;
    QString defaultValue;
    QList<LocalizedArgument> arguments;

    bool operator==(const LocalizedStringResource&) const = default;

    // Resolves the text for the current locale.
    QString toString() const;

    static LocalizedStringResource plain(const QString& key) { return {key, key, {}}; }
    // A keyed text with arguments, default value built by the placeholder rule.
    static LocalizedStringResource withArguments(const QString& key, QList<LocalizedArgument> arguments);

#include "GeneratedStringSymbols_Localizable.inc"
};

LocalizedStringResource makeLocalizedResourceInt(const QString& key, qint64 value);
LocalizedStringResource makeLocalizedResourceString(const QString& key, const QString& value);
LocalizedStringResource makeLocalizedResourceStringString(const QString& key, const QString& first, const QString& second);
LocalizedStringResource makeLocalizedResourceStringInt(const QString& key, const QString& text, qint64 value);

// The table's wording for a key, or the key itself when the table has none.
QString localized(const QString& key);
// The wording for a key formatted with arguments, or the default value
// (the arguments run together) when the table has none or it does not fit.
QString localized(const QString& key, const QList<LocalizedArgument>& arguments);

} // namespace tarnova
