#include "CaskDecoding.h"

#include "support/Error.h"

#include <simdjson.h>

#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// The reader walks the document once with simdjson's on-demand API: every
// value is visited, so the whole document is validated, while strings go
// straight from the input bytes into the records and nothing else is
// materialised. A record failure does not stop the walk: a syntax fault
// anywhere in the document takes precedence, as it would for a reader that
// parses first and decodes after.

namespace tarnova {
namespace {

namespace od = simdjson::ondemand;

static_assert(simdjson::SIMDJSON_PADDING <= 64);
constexpr qsizetype inputPadding = 64;
// Deeper nesting is refused before it can exhaust the stack.
constexpr int maximumDepth = 512;

// A syntax fault found by the parser or the walk.
struct MalformedJSON {
    simdjson::error_code code;
};

template <typename T>
T take(simdjson::simdjson_result<T>&& result)
{
    T value;
    if (const simdjson::error_code error = std::move(result).get(value))
        throw MalformedJSON{error};
    return value;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmedToken(std::string_view token)
{
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// JSON's number grammar; the value itself is never needed.
bool isNumber(std::string_view token)
{
    size_t i = 0;
    const size_t n = token.size();
    if (i < n && token[i] == '-')
        ++i;
    if (i >= n || !isDigit(token[i]))
        return false;
    if (token[i] == '0')
        ++i;
    else
        while (i < n && isDigit(token[i]))
            ++i;
    if (i < n && token[i] == '.') {
        ++i;
        if (i >= n || !isDigit(token[i]))
            return false;
        while (i < n && isDigit(token[i]))
            ++i;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (i >= n || !isDigit(token[i]))
            return false;
        while (i < n && isDigit(token[i]))
            ++i;
    }
    return i == n;
}

enum class Atom { trueValue, falseValue, null, number };

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool isAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    return true;
}

// The key conversion on the UTF-8 key. Returns the key itself when the
// conversion leaves it unchanged (most keys), else the converted text
// written into scratch, whose capacity is reused from key to key.
std::string_view convertKey(std::string_view key, std::string& scratch)
{
    const size_t first = key.find_first_not_of('_');
    if (first == std::string_view::npos)
        return key;
    const size_t last = key.find_last_not_of('_');
    const std::string_view inner = key.substr(first, last - first + 1);
    if (inner.find('_') == std::string_view::npos)
        return key;
    if (!isAscii(inner)) {
        scratch = convertFromSnakeCase(toQString(key)).toStdString();
        return scratch;
    }
    scratch.assign(key.substr(0, first));
    bool firstPiece = true;
    size_t start = 0;
    while (start < inner.size()) {
        size_t end = inner.find('_', start);
        if (end == std::string_view::npos)
            end = inner.size();
        if (end > start) {
            scratch.push_back(firstPiece ? asciiLower(inner[start]) : asciiUpper(inner[start]));
            for (size_t i = start + 1; i < end; ++i)
                scratch.push_back(asciiLower(inner[i]));
            firstPiece = false;
        }
        start = end + 1;
    }
    scratch.append(key.substr(last + 1));
    return scratch;
}

QString indexPath(const QString& path, qsizetype index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString fieldPath(const QString& path, std::string_view field)
{
    return path.isEmpty() ? toQString(field) : path + QLatin1Char('.') + toQString(field);
}

const char* typeDescription(od::json_type type)
{
    switch (type) {
    case od::json_type::array:
        return "an array";
    case od::json_type::object:
        return "a dictionary";
    case od::json_type::number:
        return "a number";
    case od::json_type::string:
        return "a string";
    case od::json_type::boolean:
        return "a bool";
    case od::json_type::null:
        return "null";
    }
    return "a value";
}

DecodingError mismatch(const QString& path, const char* expected, od::json_type found)
{
    if (found == od::json_type::null)
        return DecodingError(DecodingError::Case::valueNotFound,
                             QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1String(expected)),
                             path);
    return DecodingError(DecodingError::Case::typeMismatch,
                         QStringLiteral("Expected to decode %1 but found %2 instead.")
                             .arg(QLatin1String(expected), QLatin1String(typeDescription(found))),
                         path);
}

DecodingError missingKey(const QString& path, std::string_view key)
{
    return DecodingError(DecodingError::Case::keyNotFound,
                         QStringLiteral("No value associated with key \"%1\".").arg(toQString(key)), path);
}

// The first record failure of a strict object in the order of its fields.
class ObjectFailure {
public:
    bool accepts(int field) const { return field < field_; }
    template <typename MakeError>
    void note(int field, MakeError makeError)
    {
        if (field < field_) {
            field_ = field;
            error_ = makeError();
        }
    }
    const std::optional<DecodingError>& error() const { return error_; }

private:
    int field_ = INT_MAX;
    std::optional<DecodingError> error_;
};

class Walker;

// The keys met in one kind of object, each with its converted name and its
// place in the reader's table. Objects of a kind repeat their keys, mostly in
// the same order, so each key is converted and looked up once per document.
class KeyMemo {
public:
    struct Key {
        std::string_view name; // converted; valid until the next lookup
        int index;             // in the table, -1 when not there
    };

    template <size_t N>
    explicit KeyMemo(const std::array<std::string_view, N>& names) : names_(names.data()), count_(N)
    {
        entries_.reserve(capacity);
    }

    Key lookup(Walker& walker, od::field& field, size_t ordinal);

private:
    struct Entry {
        std::string raw;
        std::string name;
        int index;
    };
    static constexpr size_t capacity = 128;

    int indexOf(std::string_view name) const
    {
        for (size_t i = 0; i < count_; ++i)
            if (names_[i].size() == name.size() && names_[i] == name)
                return int(i);
        return -1;
    }

    // Whether the raw key at start is exactly entry's: its bytes, then the closing quote.
    static bool matches(const char* start, const char* end, const Entry& entry)
    {
        return entry.raw.size() < size_t(end - start) && start[entry.raw.size()] == '"'
            && std::memcmp(start, entry.raw.data(), entry.raw.size()) == 0;
    }

    const std::string_view* names_ = nullptr;
    size_t count_ = 0;
    std::vector<Entry> entries_;
    std::vector<int> hints_; // entry of the key last seen at each position
};

// Walks one document: validating every value it visits, reading strings
// without copies where they hold no escapes, and keeping the first record
// failure while the walk goes on.
class Walker {
public:
    explicit Walker(const char* end) : end_(end) {}

    std::string scratch;
    std::optional<DecodingError> failure;
    // Set when the root is a scalar, whose end the walk checks itself.
    bool scalarRoot = false;

    const char* end() const { return end_; }

    od::json_type type(od::value& value) { return take(value.type()); }

    std::string_view string(od::value& value)
    {
        const std::string_view token = trimmedToken(value.raw_json_token());
        if (token.size() < 2 || token.front() != '"' || token.back() != '"')
            throw MalformedJSON{simdjson::STRING_ERROR};
        const std::string_view content = token.substr(1, token.size() - 2);
        if (content.find('\\') == std::string_view::npos) {
            take(value.get_raw_json_string());
            return content;
        }
        return take(value.get_string());
    }

    Atom atom(std::string_view token)
    {
        token = trimmedToken(token);
        if (token == "true")
            return Atom::trueValue;
        if (token == "false")
            return Atom::falseValue;
        if (token == "null")
            return Atom::null;
        if (isNumber(token))
            return Atom::number;
        throw MalformedJSON{simdjson::TAPE_ERROR};
    }

    Atom atom(od::value& value) { return atom(value.raw_json_token()); }

    // The object's key with its escapes resolved, unconverted.
    std::string_view rawKey(od::field& field)
    {
        const char* start = reinterpret_cast<const char*>(field.key().raw());
        const void* quote = std::memchr(start, '"', size_t(end_ - start));
        if (!quote)
            throw MalformedJSON{simdjson::UNCLOSED_STRING};
        const size_t length = size_t(static_cast<const char*>(quote) - start);
        if (!std::memchr(start, '\\', length))
            return {start, length};
        return take(field.unescaped_key());
    }


    // Visits a value that is not read, for its syntax alone.
    void skip(od::value value, int depth)
    {
        if (depth > maximumDepth)
            throw MalformedJSON{simdjson::DEPTH_ERROR};
        switch (type(value)) {
        case od::json_type::object:
            for (auto result : take(value.get_object())) {
                od::field field = take(std::move(result));
                rawKey(field);
                skip(field.value(), depth + 1);
            }
            break;
        case od::json_type::array:
            for (auto result : take(value.get_array()))
                skip(take(std::move(result)), depth + 1);
            break;
        case od::json_type::string:
            string(value);
            break;
        default:
            atom(value);
        }
    }

    // Calls onField with each key (converted, and placed in the memo's
    // table) and its value.
    template <typename OnField>
    void fields(od::object object, int depth, KeyMemo& memo, OnField onField)
    {
        if (depth > maximumDepth)
            throw MalformedJSON{simdjson::DEPTH_ERROR};
        size_t ordinal = 0;
        for (auto result : object) {
            od::field field = take(std::move(result));
            const KeyMemo::Key key = memo.lookup(*this, field, ordinal++);
            onField(key, field.value());
        }
    }

    template <typename OnField>
    void fields(od::value& value, int depth, KeyMemo& memo, OnField onField)
    {
        fields(take(value.get_object()), depth, memo, onField);
    }

    template <typename OnElement>
    void elements(od::value& value, int depth, OnElement onElement)
    {
        if (depth > maximumDepth)
            throw MalformedJSON{simdjson::DEPTH_ERROR};
        qsizetype index = 0;
        for (auto result : take(value.get_array())) {
            od::value element = take(std::move(result));
            onElement(element, index++);
        }
    }

private:
    const char* end_;
};

KeyMemo::Key KeyMemo::lookup(Walker& walker, od::field& field, size_t ordinal)
{
    const char* start = reinterpret_cast<const char*>(field.key().raw());
    const char* end = walker.end();
    if (ordinal < hints_.size() && hints_[ordinal] >= 0) {
        const Entry& entry = entries_[size_t(hints_[ordinal])];
        if (matches(start, end, entry))
            return {entry.name, entry.index};
    }
    if (ordinal >= hints_.size())
        hints_.resize(ordinal + 1, -1);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (matches(start, end, entries_[i])) {
            hints_[ordinal] = int(i);
            return {entries_[i].name, entries_[i].index};
        }
    }
    const std::string_view raw = walker.rawKey(field);
    const std::string_view name = convertKey(raw, walker.scratch);
    const int index = indexOf(name);
    // Only keys read straight from the input (no escapes) can be matched later.
    const bool verbatim = raw.data() == start;
    if (!verbatim || entries_.size() >= capacity)
        return {name, index};
    entries_.push_back({std::string(raw), std::string(name), index});
    hints_[ordinal] = int(entries_.size() - 1);
    return {entries_.back().name, index};
}

// Strings met many times in one catalogue share one QString.
class StringPool {
public:
    QString get(std::string_view text)
    {
        for (const auto& [bytes, string] : entries_)
            if (bytes == text)
                return string;
        QString string = toQString(text);
        if (entries_.size() < 64)
            entries_.emplace_back(std::string(text), string);
        return string;
    }

private:
    std::vector<std::pair<std::string, QString>> entries_;
};

// Reads the fields of one strict object and notes its first failure.
class StrictReader {
public:
    StrictReader(Walker& walker, ObjectFailure& failure, int depth, QString (*pathOf)(const void*),
                 const void* pathContext)
        : walker_(walker), failure_(failure), depth_(depth), pathOf_(pathOf), pathContext_(pathContext)
    {
    }

    QString path() const { return pathOf_(pathContext_); }

    void noteMismatch(int field, std::string_view name, const char* expected, od::value& value)
    {
        const od::json_type found = walker_.type(value);
        failure_.note(field, [&] { return mismatch(fieldPath(path(), name), expected, found); });
        walker_.skip(value, depth_ + 1);
    }

    // Whether an optional value is there with the wanted type: null counts as
    // absent, any other type is a failure.
    bool present(int field, std::string_view name, od::value& value, od::json_type wanted, const char* expected)
    {
        const od::json_type type = walker_.type(value);
        if (type == wanted)
            return true;
        if (type == od::json_type::null)
            walker_.atom(value);
        else
            noteMismatch(field, name, expected, value);
        return false;
    }

    std::optional<std::string_view> string(int field, std::string_view name, od::value& value, bool required)
    {
        const od::json_type type = walker_.type(value);
        if (type == od::json_type::string)
            return walker_.string(value);
        if (type == od::json_type::null && !required) {
            walker_.atom(value);
            return std::nullopt;
        }
        noteMismatch(field, name, "String", value);
        return std::nullopt;
    }

    std::optional<bool> boolean(int field, std::string_view name, od::value& value, bool required)
    {
        const od::json_type type = walker_.type(value);
        if (type == od::json_type::boolean || (type == od::json_type::null && !required)) {
            const Atom atom = walker_.atom(value);
            if (atom == Atom::trueValue || atom == Atom::falseValue)
                return atom == Atom::trueValue;
            if (atom == Atom::null)
                return std::nullopt;
        }
        noteMismatch(field, name, "Bool", value);
        return std::nullopt;
    }

    // A list of strings; absent for null when not required.
    std::optional<QStringList> strings(int field, std::string_view name, od::value& value, bool required)
    {
        const od::json_type type = walker_.type(value);
        if (type == od::json_type::null && !required) {
            walker_.atom(value);
            return std::nullopt;
        }
        if (type != od::json_type::array) {
            noteMismatch(field, name, "Array", value);
            return std::nullopt;
        }
        QStringList list;
        walker_.elements(value, depth_ + 1, [&](od::value& element, qsizetype index) {
            const od::json_type elementType = walker_.type(element);
            if (elementType == od::json_type::string) {
                list.append(toQString(walker_.string(element)));
                return;
            }
            failure_.note(field, [&] { return mismatch(indexPath(fieldPath(path(), name), index), "String", elementType); });
            walker_.skip(element, depth_ + 2);
        });
        return list;
    }

    ObjectFailure& failure() { return failure_; }

private:
    Walker& walker_;
    ObjectFailure& failure_;
    int depth_;
    QString (*pathOf_)(const void*);
    const void* pathContext_;
};

// ---- the lenient artifact reader ----

enum StanzaKey { sApp, sBinary, sBashCompletion, sZshCompletion, sFishCompletion, sManpage, sUninstall, stanzaKeyCount };
constexpr std::array<std::string_view, stanzaKeyCount> stanzaKeyNames = {
    "app", "binary", "bashCompletion", "zshCompletion", "fishCompletion", "manpage", "uninstall"};

enum UninstallKey { uPkgutil, uDelete, uQuit, uninstallKeyCount };
constexpr std::array<std::string_view, uninstallKeyCount> uninstallKeyNames = {"pkgutil", "delete", "quit"};
constexpr std::array<std::string_view, 1> appEntryKeyNames = {"target"};

// The text after the last "/" once trailing "/" are removed.
std::string_view lastPathComponent(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One entry of an "app", "binary" or source-path list: a bare name, or an
// object that may give a target; anything else gives neither.
struct AppEntry {
    std::optional<std::string_view> name;
    std::optional<std::string_view> target;
};

class StanzaReader {
public:
    StanzaReader(Walker& walker, int depth) : walker_(walker), depth_(depth) {}

    // Keys and their sets recur across a catalogue; each distinct set is built once.
    QSet<QString> keySet(const std::vector<std::string_view>& keys)
    {
        signature_.clear();
        for (std::string_view key : keys) {
            signature_.append(key);
            signature_.push_back('\0');
        }
        for (const auto& [signature, set] : keySets_)
            if (signature == signature_)
                return set;
        QSet<QString> set;
        set.reserve(qsizetype(keys.size()));
        for (std::string_view key : keys)
            set.insert(keyNames_.get(key));
        if (keySets_.size() < 64)
            keySets_.emplace_back(signature_, set);
        return set;
    }

    ArtifactStanza read(od::value& value)
    {
        ArtifactStanza stanza;
        if (walker_.type(value) != od::json_type::object) {
            walker_.skip(value, depth_);
            return stanza;
        }

        std::array<bool, stanzaKeyCount> seen{};
        for (std::vector<AppEntry>& list : entries_)
            list.clear();
        packages_.clear();
        deleted_.clear();
        quit_.clear();
        keys_.clear();
        keyStorage_.clear();

        walker_.fields(value, depth_, stanzaKeys_, [&](const KeyMemo::Key& key, od::value& field) {
            // The name may live in the walker's scratch, which the next key reuses.
            keyStorage_.emplace_back(key.name);
            const int index = key.index;
            if (index < 0 || seen[size_t(index)]) {
                walker_.skip(field, depth_ + 1);
                return;
            }
            seen[size_t(index)] = true;
            if (index == sUninstall)
                readUninstall(field);
            else
                readAppEntries(field, entries_[size_t(index)]);
        });
        for (const std::string& key : keyStorage_)
            keys_.push_back(key);
        stanza.keys = keySet(keys_);

        stanza.appNames = names(entries_[sApp]);
        stanza.binaryNames = names(entries_[sBinary]);
        for (int key : {sBinary, sBashCompletion, sZshCompletion, sFishCompletion, sManpage})
            for (const AppEntry& entry : entries_[size_t(key)])
                if (entry.name && entry.name->find('/') != std::string_view::npos)
                    stanza.adoptionSourcePaths.append(toQString(*entry.name));

        for (std::string_view identifier : packages_)
            stanza.packageIdentifiers.append(toQString(identifier));
        for (std::string_view identifier : quit_)
            stanza.applicationBundleIdentifiers.append(toQString(identifier));
        for (std::string_view path : deleted_) {
            const std::string_view name = lastPathComponent(path);
            if (name.size() >= 4 && name.substr(name.size() - 4) == ".app")
                stanza.deletedAppNames.append(toQString(name));
        }
        return stanza;
    }

private:
    void readAppEntries(od::value& value, std::vector<AppEntry>& entries)
    {
        if (walker_.type(value) != od::json_type::array) {
            walker_.skip(value, depth_ + 1);
            return;
        }
        walker_.elements(value, depth_ + 1, [&](od::value& element, qsizetype) {
            AppEntry entry;
            switch (walker_.type(element)) {
            case od::json_type::string:
                entry.name = walker_.string(element);
                break;
            case od::json_type::object: {
                bool sawTarget = false;
                walker_.fields(element, depth_ + 2, appEntryKeys_, [&](const KeyMemo::Key& key, od::value& field) {
                    if (!sawTarget && key.index == 0) {
                        sawTarget = true;
                        if (walker_.type(field) == od::json_type::string) {
                            entry.target = walker_.string(field);
                            return;
                        }
                    }
                    walker_.skip(field, depth_ + 3);
                });
                break;
            }
            default:
                walker_.skip(element, depth_ + 2);
            }
            entries.push_back(entry);
        });
    }

    // Names of an "app" or "binary" list: each name's last component, a
    // target-only entry renaming the name before it.
    static QStringList names(const std::vector<AppEntry>& entries)
    {
        QStringList names;
        for (const AppEntry& entry : entries) {
            if (entry.name)
                names.append(toQString(lastPathComponent(*entry.name)));
            else if (entry.target && !names.isEmpty())
                names.last() = toQString(lastPathComponent(*entry.target));
        }
        return names;
    }

    // A string gives a one-element list, a list of strings itself; anything
    // else (a list holding a non-string included) gives nothing.
    void readStringOrList(od::value& value, std::vector<std::string_view>& into)
    {
        switch (walker_.type(value)) {
        case od::json_type::string:
            into.push_back(walker_.string(value));
            return;
        case od::json_type::array: {
            const size_t start = into.size();
            bool allStrings = true;
            walker_.elements(value, depth_ + 3, [&](od::value& element, qsizetype) {
                if (walker_.type(element) == od::json_type::string) {
                    into.push_back(walker_.string(element));
                    return;
                }
                allStrings = false;
                walker_.skip(element, depth_ + 4);
            });
            if (!allStrings)
                into.resize(start);
            return;
        }
        default:
            walker_.skip(value, depth_ + 3);
        }
    }

    void readUninstall(od::value& value)
    {
        if (walker_.type(value) != od::json_type::array) {
            walker_.skip(value, depth_ + 1);
            return;
        }
        walker_.elements(value, depth_ + 1, [&](od::value& element, qsizetype) {
            if (walker_.type(element) != od::json_type::object) {
                walker_.skip(element, depth_ + 2);
                return;
            }
            std::array<bool, uninstallKeyCount> seen{};
            walker_.fields(element, depth_ + 2, uninstallKeys_, [&](const KeyMemo::Key& key, od::value& field) {
                const int index = key.index;
                if (index < 0 || seen[size_t(index)]) {
                    walker_.skip(field, depth_ + 3);
                    return;
                }
                seen[size_t(index)] = true;
                readStringOrList(field, index == uPkgutil ? packages_ : index == uDelete ? deleted_ : quit_);
            });
        });
    }

    Walker& walker_;
    int depth_;
    KeyMemo stanzaKeys_{stanzaKeyNames};
    KeyMemo appEntryKeys_{appEntryKeyNames};
    KeyMemo uninstallKeys_{uninstallKeyNames};
    std::array<std::vector<AppEntry>, stanzaKeyCount> entries_;
    std::vector<std::string_view> packages_, deleted_, quit_;
    StringPool keyNames_;
    std::vector<std::pair<std::string, QSet<QString>>> keySets_;
    std::string signature_;
    std::vector<std::string_view> keys_;
    std::vector<std::string> keyStorage_;
};

// ---- the cask object ----

enum CaskField {
    fToken, fFullToken, fTap, fName, fDesc, fHomepage, fUrl, fSha256, fVersion, fBundleVersion,
    fBundleShortVersion, fOutdated, fDeprecated, fDisabled, fAutoUpdates, fConflictsWith, fArtifacts,
    fCatalogBundleIdentifiers, caskFieldCount
};

constexpr std::array<std::string_view, caskFieldCount> caskFieldNames = {
    "token",      "fullToken",   "tap",       "name",          "desc",     "homepage",
    "url",        "sha256",      "version",   "bundleVersion", "bundleShortVersion",
    "outdated",   "deprecated",  "disabled",  "autoUpdates",   "conflictsWith",
    "artifacts",  "catalogBundleIdentifiers"};

constexpr std::array<std::string_view, 1> conflictsFieldNames = {"cask"};

constexpr std::array<bool, caskFieldCount> caskFieldRequired = {
    true, false, false, true, false, true, false, false, true, false,
    false, true, true, true, false, false, false, false};

class CatalogueReader {
public:
    explicit CatalogueReader(Walker& walker) : walker_(walker), stanzas_(walker, 3) {}

    // Reads one element of the catalogue into cask; false when it failed.
    bool read(od::value& value, qsizetype index, Cask& cask)
    {
        index_ = index;
        ObjectFailure failure;
        const od::json_type type = walker_.type(value);
        if (type != od::json_type::object) {
            walker_.skip(value, 1);
            walker_.failure = mismatch(indexPath({}, index), "Dictionary", type);
            return false;
        }
        StrictReader reader(
            walker_, failure, 1, [](const void* context) { return indexPath({}, *static_cast<const qsizetype*>(context)); },
            &index_);
        std::array<bool, caskFieldCount> seen{};
        walker_.fields(value, 1, caskKeys_, [&](const KeyMemo::Key& key, od::value& field) {
            const int f = key.index;
            if (f < 0 || seen[size_t(f)] || !failure.accepts(f)) {
                walker_.skip(field, 2);
                if (f >= 0)
                    seen[size_t(f)] = true;
                return;
            }
            seen[size_t(f)] = true;
            readField(reader, CaskField(f), field, cask);
        });
        for (int f = 0; f < caskFieldCount; ++f)
            if (caskFieldRequired[size_t(f)] && !seen[size_t(f)])
                failure.note(f, [&] { return missingKey(reader.path(), caskFieldNames[size_t(f)]); });
        if (failure.error()) {
            walker_.failure = failure.error();
            return false;
        }
        return true;
    }

private:
    static std::optional<QString> Cask::*optionalTextMember(CaskField field)
    {
        switch (field) {
        case fDesc: return &Cask::desc;
        case fUrl: return &Cask::url;
        case fSha256: return &Cask::sha256;
        case fBundleVersion: return &Cask::bundleVersion;
        case fBundleShortVersion: return &Cask::bundleShortVersion;
        default: return nullptr;
        }
    }

    static bool Cask::*flagMember(CaskField field)
    {
        switch (field) {
        case fOutdated: return &Cask::outdated;
        case fDeprecated: return &Cask::deprecated;
        case fDisabled: return &Cask::disabled;
        default: return nullptr;
        }
    }

    void readField(StrictReader& reader, CaskField field, od::value& value, Cask& cask)
    {
        const std::string_view name = caskFieldNames[field];
        switch (field) {
        case fToken:
        case fHomepage:
        case fVersion:
            if (const std::optional<std::string_view> text = reader.string(field, name, value, true)) {
                QString& member = field == fToken ? cask.token : field == fHomepage ? cask.homepage : cask.version;
                member = toQString(*text);
                if (field == fToken)
                    tokenBytes_ = *text;
            }
            break;
        case fFullToken:
            // Usually the token itself; share its text when the token came first.
            if (const std::optional<std::string_view> text = reader.string(field, name, value, false))
                cask.fullToken = *text == tokenBytes_ && !cask.token.isNull() ? cask.token : toQString(*text);
            break;
        case fTap:
            if (const std::optional<std::string_view> text = reader.string(field, name, value, false))
                cask.tap = taps_.get(*text);
            break;
        case fName:
            if (std::optional<QStringList> names = reader.strings(field, name, value, true))
                cask.name = std::move(*names);
            break;
        case fOutdated:
        case fDeprecated:
        case fDisabled:
            cask.*flagMember(field) = reader.boolean(field, name, value, true).value_or(false);
            break;
        case fAutoUpdates:
            cask.autoUpdates = reader.boolean(field, name, value, false);
            break;
        case fConflictsWith:
            readConflicts(reader, value, cask);
            break;
        case fArtifacts:
            readArtifacts(reader, value, cask);
            break;
        case fCatalogBundleIdentifiers:
            cask.catalogBundleIdentifiers = reader.strings(field, name, value, false);
            break;
        default:
            if (const std::optional<std::string_view> text = reader.string(field, name, value, false))
                cask.*optionalTextMember(field) = toQString(*text);
        }
    }

    void readConflicts(StrictReader& reader, od::value& value, Cask& cask)
    {
        if (!reader.present(fConflictsWith, caskFieldNames[fConflictsWith], value, od::json_type::object, "Dictionary"))
            return;
        conflictsPath_ = fieldPath(reader.path(), caskFieldNames[fConflictsWith]);
        // Failures inside the conflicts object rank as failures of that field.
        ObjectFailure inner;
        StrictReader conflictsReader(
            walker_, inner, 2, [](const void* context) { return *static_cast<const QString*>(context); },
            &conflictsPath_);
        CaskConflicts conflicts;
        bool seen = false;
        walker_.fields(value, 2, conflictsKeys_, [&](const KeyMemo::Key& key, od::value& field) {
            if (seen || key.index != 0) {
                walker_.skip(field, 3);
                return;
            }
            seen = true;
            conflicts.cask = conflictsReader.strings(0, "cask", field, false);
        });
        if (inner.error())
            reader.failure().note(fConflictsWith, [&] { return *inner.error(); });
        else
            cask.conflictsWith = std::move(conflicts);
    }

    void readArtifacts(StrictReader& reader, od::value& value, Cask& cask)
    {
        if (!reader.present(fArtifacts, caskFieldNames[fArtifacts], value, od::json_type::array, "Array"))
            return;
        QList<ArtifactStanza> stanzas;
        walker_.elements(value, 2, [&](od::value& element, qsizetype) { stanzas.append(stanzas_.read(element)); });
        cask.artifacts = std::move(stanzas);
    }

    Walker& walker_;
    StanzaReader stanzas_;
    KeyMemo caskKeys_{caskFieldNames};
    KeyMemo conflictsKeys_{conflictsFieldNames};
    StringPool taps_;
    qsizetype index_ = 0;
    std::string_view tokenBytes_;
    QString conflictsPath_;
};

// ---- documents ----

// Whether a document that failed to parse ends before it is complete:
// inside a string, with brackets still open, or before any value at all.
bool endsEarly(const char* data, size_t length)
{
    qsizetype depth = 0;
    bool inString = false;
    bool escaped = false;
    bool sawValue = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isJsonSpace(c))
            continue;
        sawValue = true;
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
    }
    return !sawValue || inString || depth > 0;
}

// Runs a walk over the document and maps its outcome: a syntax fault to
// DecodingError (truncatedJSON when the document stops early), else the
// first record failure, else the walk's value.
template <typename Walk>
auto decodeDocument(QByteArray json, Walk walk) -> decltype(walk(std::declval<od::document&>(), std::declval<Walker&>()))
{
    // The parser reads a little past the end: zeroes there, so that nothing
    // beyond the document can pass for a token. A buffer the caller handed
    // over grows in place.
    const qsizetype length = json.size();
    json.append(inputPadding, '\0');
    Walker walker(json.constData() + length);
    try {
        od::parser parser;
        od::document document = take(parser.iterate(json.constData(), size_t(length), size_t(json.size())));
        auto result = walk(document, walker);
        if (!walker.scalarRoot && !document.current_location().error())
            throw MalformedJSON{simdjson::TRAILING_CONTENT};
        if (walker.failure)
            throw *walker.failure;
        return result;
    } catch (const MalformedJSON& malformed) {
        if (malformed.code == simdjson::MEMALLOC)
            throw std::bad_alloc();
        if (endsEarly(json.constData(), size_t(length)))
            throw DecodingError::truncatedJSON();
        throw DecodingError(DecodingError::Case::dataCorrupted,
                            QStringLiteral("The given data was not valid JSON: %1")
                                .arg(QLatin1String(simdjson::error_message(malformed.code))),
                            {}, CocoaError::propertyListReadCorrupt);
    }
}

// A root of the wrong kind: the document is still read through for its
// syntax before the mismatch is reported.
void rejectRoot(od::document& document, Walker& walker, const char* expected)
{
    const od::json_type type = take(document.type());
    switch (type) {
    case od::json_type::object:
    case od::json_type::array: {
        od::value root = take(document.get_value());
        walker.skip(root, 0);
        break;
    }
    default: {
        // A scalar root is the document's one token: nothing may follow it.
        walker.scalarRoot = true;
        const std::string_view token = take(document.raw_json_token());
        if (token.data() + token.size() != walker.end())
            throw MalformedJSON{simdjson::TRAILING_CONTENT};
        if (type == od::json_type::string)
            take(document.get_string());
        else
            walker.atom(token);
    }
    }
    walker.failure = mismatch({}, expected, type);
}

constexpr std::array<std::string_view, 1> analyticsFieldNames = {"items"};
enum ItemField { iCask, iCount, itemFieldCount };
constexpr std::array<std::string_view, itemFieldCount> itemFieldNames = {"cask", "count"};

} // namespace

QString convertFromSnakeCase(const QString& key)
{
    qsizetype first = 0;
    while (first < key.size() && key.at(first) == QLatin1Char('_'))
        ++first;
    if (first == key.size())
        return key;
    qsizetype last = key.size() - 1;
    while (last > first && key.at(last) == QLatin1Char('_'))
        --last;
    const QStringView inner = QStringView(key).mid(first, last - first + 1);
    const QList<QStringView> pieces = inner.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return key;

    QString result = key.left(first);
    result += pieces.first().toString().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView piece = pieces.at(i);
        const qsizetype head = piece.first().isHighSurrogate() && piece.size() > 1 ? 2 : 1;
        result += piece.left(head).toString().toUpper();
        result += piece.mid(head).toString().toLower();
    }
    result += QStringView(key).mid(last + 1);
    return result;
}

QList<Cask> decodeCaskCatalogue(QByteArray json)
{
    return decodeDocument(std::move(json), [](od::document& document, Walker& walker) {
        QList<Cask> casks;
        if (take(document.type()) != od::json_type::array) {
            rejectRoot(document, walker, "Array");
            return casks;
        }
        CatalogueReader reader(walker);
        od::array array = take(document.get_array());
        // One allocation of the right size: growing the list would move
        // every cask built so far, again and again.
        casks.reserve(qsizetype(take(array.count_elements())));
        for (auto result : array) {
            od::value value = take(std::move(result));
            if (walker.failure) {
                walker.skip(value, 1);
                continue;
            }
            const qsizetype index = casks.size();
            if (!reader.read(value, index, casks.emplaceBack()))
                casks.clear();
        }
        return casks;
    });
}

CaskAnalyticsResponse decodeCaskAnalytics(QByteArray json)
{
    return decodeDocument(std::move(json), [](od::document& document, Walker& walker) {
        CaskAnalyticsResponse response;
        if (take(document.type()) != od::json_type::object) {
            rejectRoot(document, walker, "Dictionary");
            return response;
        }
        bool sawItems = false;
        KeyMemo rootKeys(analyticsFieldNames);
        KeyMemo itemKeys(itemFieldNames);
        walker.fields(take(document.get_object()), 0, rootKeys, [&](const KeyMemo::Key& key, od::value& value) {
            if (sawItems || key.index != 0) {
                walker.skip(value, 1);
                return;
            }
            sawItems = true;
            const od::json_type type = walker.type(value);
            if (type != od::json_type::array) {
                walker.skip(value, 1);
                walker.failure = mismatch(QStringLiteral("items"), "Array", type);
                return;
            }
            walker.elements(value, 1, [&](od::value& element, qsizetype index) {
                if (walker.failure) {
                    walker.skip(element, 2);
                    return;
                }
                const od::json_type elementType = walker.type(element);
                if (elementType != od::json_type::object) {
                    walker.skip(element, 2);
                    walker.failure = mismatch(indexPath(QStringLiteral("items"), index), "Dictionary", elementType);
                    return;
                }
                const QString path = indexPath(QStringLiteral("items"), index);
                ObjectFailure failure;
                StrictReader reader(
                    walker, failure, 2, [](const void* context) { return *static_cast<const QString*>(context); },
                    &path);
                std::array<std::optional<QString>, itemFieldCount> values;
                std::array<bool, itemFieldCount> seen{};
                walker.fields(element, 2, itemKeys, [&](const KeyMemo::Key& itemKey, od::value& field) {
                    const int f = itemKey.index;
                    if (f < 0 || seen[size_t(f)]) {
                        walker.skip(field, 3);
                        return;
                    }
                    seen[size_t(f)] = true;
                    if (const std::optional<std::string_view> text = reader.string(f, itemFieldNames[size_t(f)], field, true))
                        values[size_t(f)] = toQString(*text);
                });
                for (int f = 0; f < itemFieldCount; ++f)
                    if (!seen[size_t(f)])
                        failure.note(f, [&] { return missingKey(path, itemFieldNames[size_t(f)]); });
                if (failure.error()) {
                    walker.failure = failure.error();
                    return;
                }
                response.items.append({*values[iCask], *values[iCount]});
            });
        });
        if (!sawItems && !walker.failure)
            walker.failure = missingKey({}, "items");
        return response;
    });
}

} // namespace tarnova
