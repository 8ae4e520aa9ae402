#pragma once

#include <QHash>
#include <QList>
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

// The localisation table "Localizable": wordings keyed by dotted key or by
// their English wording, loaded once from the application's resources.
class LocalizationTable {
public:
    // The table of the current locale's language, falling back to English.
    static const LocalizationTable& shared();

    std::optional<QString> entry(const QString& key) const;

    // Replaces the shared table's entries until the returned guard is dropped
    // (tests use it to model a table that lacks a key).
    class Override {
    public:
        explicit Override(QHash<QString, QString> entries);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
    };

    explicit LocalizationTable(QHash<QString, QString> entries) : entries_(std::move(entries)) {}

private:
    QHash<QString, QString> entries_;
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
