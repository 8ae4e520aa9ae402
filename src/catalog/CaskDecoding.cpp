#include "CaskDecoding.h"

#include "support/Error.h"

#include <QIODevice>

#include <simdjson.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// A document is read in one of two ways, with one set of record readers.
//
// The tape: simdjson's DOM parser, whose kernels the library selects at run
// time, validates the whole document (every literal, number, escape and
// bracket) and lays it out as a tape. The readers then visit only what they
// read; an unread value is stepped over in one move, however deep.
//
// The exact walk: simdjson's on-demand front end, with every value visited and
// checked by the walk itself. It serves every document the tape refuses: a
// malformed one, whose fault it names exactly, and the valid ones the
// tape cannot hold (a number beyond the range of a double or of a 64-bit
// integer, a document nested deeper than the tape's limit).
//
// Either way a record failure does not stop the walk: a syntax fault anywhere
// in the document takes precedence, as it would for a reader that parses
// first and decodes after.

namespace tarnova {
namespace {

namespace od = simdjson::ondemand;

static_assert(simdjson::SIMDJSON_PADDING <= decodingPadding);
// Deeper nesting is refused before it can exhaust the stack.
constexpr int maximumDepth = 512;
// Below the exact walk's own limit, so that whatever the tape holds, the walk
// would hold too; anything deeper takes the exact walk.
constexpr size_t tapeMaximumDepth = 256;
// The kept parser grows by a quarter more than it needs, so that a catalogue a
// few casks longer than the last one still fits.
constexpr size_t capacityHeadroomDivisor = 4;
// Far beyond any catalogue: buffers this large are given back after the decode.
constexpr size_t largestKeptCapacity = size_t(64) << 20;
// Room enough for the count documents (under a megabyte with today's
// catalogue); a catalogue's buffers, resident tens of megabytes once
// written, are not worth holding for hours until the next reload.
constexpr size_t largestIdleCapacity = size_t(4) << 20;

// The parser's buffers are far larger than a page and written front to
// back once per document; on fresh memory every 4 KiB page of them faults
// in alone, which makes a process's first catalogue decode many times its
// later ones. Large pages fault in 2 MiB at a time; only whole large pages
// inside the buffer are advised, so no neighbour's memory changes. Advice
// the kernel refuses leaves the buffer as it was.
void adviseLargePages(void* buffer, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t largePage = uintptr_t(2) << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(buffer) + largePage - 1) & ~(largePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) & ~(largePage - 1);
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
    Q_UNUSED(bytes);
#endif
}

// The sizes simdjson gives the buffers it allocates for a capacity: its
// index (each kernel's dom_parser_implementation::set_capacity), its tape and
// its string buffer (dom::document::allocate). They restate the library's
// internals as simdjson 3.0.1 has them; another version may size its buffers
// otherwise, and advice over the wrong range would reach memory that is not
// the buffer's: read them again in a new version's sources before changing the
// version checked here.
static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3 && simdjson::SIMDJSON_VERSION_MINOR == 0
                  && simdjson::SIMDJSON_VERSION_REVISION == 1,
              "the buffer sizes below restate simdjson 3.0.1's; check them against this version");
constexpr size_t simdjsonIndexBytes(size_t capacity)
{
    return (SIMDJSON_ROUNDUP_N(capacity, 64) + 2 + 7) * sizeof(uint32_t);
}
constexpr size_t simdjsonTapeBytes(size_t capacity)
{
    return SIMDJSON_ROUNDUP_N(capacity + 3, 64) * sizeof(uint64_t);
}
constexpr size_t simdjsonStringBufferBytes(size_t capacity)
{
    return SIMDJSON_ROUNDUP_N(5 * capacity / 3 + simdjson::SIMDJSON_PADDING, 64);
}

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

// Most of the catalogue's text is ASCII, which Latin-1 reads the same and faster.
QString toQString(std::string_view text)
{
    const char* p = text.data();
    const size_t n = text.size();
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
        high |= uint8_t(p[i]);
    if (high & 0x8080808080808080u)
        return QString::fromUtf8(p, qsizetype(n));
    return QString::fromLatin1(p, qsizetype(n));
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

enum class JSONType { array, object, number, string, boolean, null };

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

const char* typeDescription(JSONType type)
{
    switch (type) {
    case JSONType::array:
        return "an array";
    case JSONType::object:
        return "a dictionary";
    case JSONType::number:
        return "a number";
    case JSONType::string:
        return "a string";
    case JSONType::boolean:
        return "a bool";
    case JSONType::null:
        return "null";
    }
    return "a value";
}

DecodingError mismatch(const QString& path, const char* expected, JSONType found)
{
    if (found == JSONType::null)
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

// The keys met in one kind of object, each with its converted name and its
// place in the reader's table. Objects of a kind repeat their keys, mostly in
// the same order, so each key is converted and looked up once per document.
class KeyMemo {
public:
    struct Key {
        std::string_view name; // converted
        int index;             // in the table, -1 when not there
        bool lasting;          // whether name outlives the next lookup
    };

    template <size_t N>
    explicit KeyMemo(const std::array<std::string_view, N>& names) : names_(names.data()), count_(N)
    {
        entries_.reserve(capacity);
    }
    // Its hints point into its own entries.
    KeyMemo(const KeyMemo&) = delete;
    KeyMemo& operator=(const KeyMemo&) = delete;

    // The key as the document spells it, escapes resolved; ordinal is its
    // place in its object.
    Q_ALWAYS_INLINE Key lookup(std::string_view raw, size_t ordinal, std::string& scratch)
    {
        if (ordinal < hints_.size()) {
            const Hint& hint = hints_[ordinal];
            if (hint.print == Print(raw) && hint.entry && (raw.size() <= 16 || sameMiddle(hint.entry->raw, raw)))
                return {hint.entry->name, hint.entry->index, true};
        }
        return search(raw, ordinal, scratch);
    }

private:
    // The length and up to sixteen bytes of a key, taken from both ends: all
    // of a key of sixteen bytes or fewer, compared in three words.
    struct Print {
        size_t size = SIZE_MAX;
        uint64_t head = 0;
        uint64_t tail = 0;

        Print() = default;
        explicit Print(std::string_view key) : size(key.size())
        {
            const char* p = key.data();
            if (size >= 8) {
                std::memcpy(&head, p, 8);
                std::memcpy(&tail, p + size - 8, 8);
            } else if (size >= 4) {
                uint32_t first, last;
                std::memcpy(&first, p, 4);
                std::memcpy(&last, p + size - 4, 4);
                head = first;
                tail = last;
            } else if (size > 0) {
                head = uint8_t(p[0]) | uint64_t(uint8_t(p[size / 2])) << 8 | uint64_t(uint8_t(p[size - 1])) << 16;
            }
        }
        bool operator==(const Print&) const = default;
    };

    struct Entry {
        std::string raw;
        std::string name;
        int index;
        Print print;
    };

    // Whether two keys of the same print, longer than sixteen bytes, agree
    // between their first and last eight bytes.
    static bool sameMiddle(std::string_view a, std::string_view b)
    {
        const size_t n = a.size();
        for (size_t i = 8; i < n - 8; i += 8) {
            const size_t at = std::min(i, n - 16);
            uint64_t x, y;
            std::memcpy(&x, a.data() + at, 8);
            std::memcpy(&y, b.data() + at, 8);
            if (x != y)
                return false;
        }
        return true;
    }

    struct Hint {
        Print print;
        const Entry* entry = nullptr;
    };

    static constexpr size_t capacity = 128;

    Q_NEVER_INLINE Key search(std::string_view raw, size_t ordinal, std::string& scratch)
    {
        if (ordinal >= hints_.size())
            hints_.resize(ordinal + 1);
        const Print print(raw);
        for (const Entry& entry : entries_) {
            if (entry.print == print && (raw.size() <= 16 || sameMiddle(entry.raw, raw))) {
                hints_[ordinal] = {print, &entry};
                return {entry.name, entry.index, true};
            }
        }
        const std::string_view name = convertKey(raw, scratch);
        const int index = indexOf(name);
        // The entries never move (their capacity is reserved): hints and
        // the names handed out point into them.
        if (entries_.size() >= capacity)
            return {name, index, false};
        const Entry& entry = entries_.emplace_back(Entry{std::string(raw), std::string(name), index, print});
        hints_[ordinal] = {print, &entry};
        return {entry.name, index, true};
    }

    int indexOf(std::string_view name) const
    {
        for (size_t i = 0; i < count_; ++i)
            if (names_[i] == name)
                return int(i);
        return -1;
    }

    const std::string_view* names_ = nullptr;
    size_t count_ = 0;
    std::vector<Entry> entries_;
    std::vector<Hint> hints_; // the key last seen at each position
};

// ---- the walkers ----
//
// Both offer the readers one interface: type, string and atom of a value,
// skip (visit a value that is not read), fields of an object and elements of
// an array, with the first record failure kept while the walk goes on.

// The exact walk over simdjson's on-demand front end: it validates every
// value it visits, reads strings without copies where they hold no escapes.
class OnDemandWalker {
public:
    using Value = od::value;

    explicit OnDemandWalker(const char* end) : end_(end) {}

    std::string scratch;
    std::optional<DecodingError> failure;
    // Set when the root is a scalar, whose end the walk checks itself.
    bool scalarRoot = false;

    const char* end() const { return end_; }

    static JSONType type(od::json_type type)
    {
        switch (type) {
        case od::json_type::array:
            return JSONType::array;
        case od::json_type::object:
            return JSONType::object;
        case od::json_type::number:
            return JSONType::number;
        case od::json_type::string:
            return JSONType::string;
        case od::json_type::boolean:
            return JSONType::boolean;
        case od::json_type::null:
            return JSONType::null;
        }
        throw MalformedJSON{simdjson::INCORRECT_TYPE};
    }

    JSONType type(od::value& value) { return type(take(value.type())); }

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

    static Atom atom(std::string_view token)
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
    std::string_view key(od::field& field)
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
        case JSONType::object:
            for (auto result : take(value.get_object())) {
                od::field field = take(std::move(result));
                key(field);
                skip(field.value(), depth + 1);
            }
            break;
        case JSONType::array:
            for (auto result : take(value.get_array()))
                skip(take(std::move(result)), depth + 1);
            break;
        case JSONType::string:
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
            onField(memo.lookup(key(field), ordinal++, scratch), field.value());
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

    size_t count(od::value& array) { return take(array.count_elements()); }
    // Counting would cost a pass of its own, and could meet a fault before the walk does.
    static size_t sizeHint(od::value&) { return 0; }

private:
    const char* end_;
};

// The walk over a tape that simdjson has validated whole: nothing is checked
// again, and an unread value is never entered.
class TapeWalker {
public:
    using Value = simdjson::dom::element;

    std::string scratch;
    std::optional<DecodingError> failure;

    static JSONType type(const Value& value)
    {
        switch (value.type()) {
        case simdjson::dom::element_type::ARRAY:
            return JSONType::array;
        case simdjson::dom::element_type::OBJECT:
            return JSONType::object;
        case simdjson::dom::element_type::STRING:
            return JSONType::string;
        case simdjson::dom::element_type::BOOL:
            return JSONType::boolean;
        case simdjson::dom::element_type::NULL_VALUE:
            return JSONType::null;
        default:
            return JSONType::number;
        }
    }

    // Callers know the type from the tape: a mismatch here is a fault of
    // this walk, which gives the document to the exact walk.
    template <typename T>
    static T get(const Value& value)
    {
        T result{};
        if (value.get(result) != simdjson::SUCCESS)
            throw MalformedJSON{simdjson::INCORRECT_TYPE};
        return result;
    }

    static std::string_view string(const Value& value) { return get<std::string_view>(value); }

    static Atom atom(const Value& value)
    {
        switch (type(value)) {
        case JSONType::boolean:
            return get<bool>(value) ? Atom::trueValue : Atom::falseValue;
        case JSONType::null:
            return Atom::null;
        default:
            return Atom::number;
        }
    }

    static void skip(const Value&, int) {}

    template <typename OnField>
    void fields(const Value& value, int, KeyMemo& memo, OnField onField)
    {
        size_t ordinal = 0;
        for (simdjson::dom::key_value_pair field : get<simdjson::dom::object>(value))
            onField(memo.lookup(field.key, ordinal++, scratch), field.value);
    }

    template <typename OnElement>
    void elements(const Value& value, int, OnElement onElement)
    {
        qsizetype index = 0;
        for (Value element : get<simdjson::dom::array>(value))
            onElement(element, index++);
    }

    // Saturates at 2^24 - 1, which is enough for a bound on a reservation.
    static size_t count(const Value& value) { return get<simdjson::dom::array>(value).size(); }
    static size_t sizeHint(const Value& value) { return count(value); }
};

// ---- the record readers, over either walker ----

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
template <typename W>
class StrictReader {
public:
    using Value = typename W::Value;

    StrictReader(W& walker, ObjectFailure& failure, int depth, QString (*pathOf)(const void*),
                 const void* pathContext)
        : walker_(walker), failure_(failure), depth_(depth), pathOf_(pathOf), pathContext_(pathContext)
    {
    }

    QString path() const { return pathOf_(pathContext_); }

    void noteMismatch(int field, std::string_view name, const char* expected, Value& value)
    {
        const JSONType found = walker_.type(value);
        failure_.note(field, [&] { return mismatch(fieldPath(path(), name), expected, found); });
        walker_.skip(value, depth_ + 1);
    }

    // Whether an optional value is there with the wanted type: null counts as
    // absent, any other type is a failure.
    bool present(int field, std::string_view name, Value& value, JSONType wanted, const char* expected)
    {
        const JSONType type = walker_.type(value);
        if (type == wanted)
            return true;
        if (type == JSONType::null)
            walker_.atom(value);
        else
            noteMismatch(field, name, expected, value);
        return false;
    }

    std::optional<std::string_view> string(int field, std::string_view name, Value& value, bool required)
    {
        const JSONType type = walker_.type(value);
        if (type == JSONType::string)
            return walker_.string(value);
        if (type == JSONType::null && !required) {
            walker_.atom(value);
            return std::nullopt;
        }
        noteMismatch(field, name, "String", value);
        return std::nullopt;
    }

    std::optional<bool> boolean(int field, std::string_view name, Value& value, bool required)
    {
        const JSONType type = walker_.type(value);
        if (type == JSONType::boolean || (type == JSONType::null && !required)) {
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
    std::optional<QStringList> strings(int field, std::string_view name, Value& value, bool required)
    {
        const JSONType type = walker_.type(value);
        if (type == JSONType::null && !required) {
            walker_.atom(value);
            return std::nullopt;
        }
        if (type != JSONType::array) {
            noteMismatch(field, name, "Array", value);
            return std::nullopt;
        }
        QStringList list;
        list.reserve(qsizetype(walker_.sizeHint(value)));
        walker_.elements(value, depth_ + 1, [&](Value& element, qsizetype index) {
            const JSONType elementType = walker_.type(element);
            if (elementType == JSONType::string) {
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
    W& walker_;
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

template <typename W>
class StanzaReader {
public:
    using Value = typename W::Value;

    StanzaReader(W& walker, int depth) : walker_(walker), depth_(depth) {}

    // Keys and their sets recur across a catalogue; each distinct set is
    // built once. Names the memo keeps are told apart by where they lie.
    QSet<QString> keySet(const std::vector<const char*>& lasting, const std::vector<std::string_view>& keys)
    {
        const bool memoised = lasting.size() == keys.size();
        if (memoised)
            for (const auto& [names, set] : keySets_)
                if (names == lasting)
                    return set;
        QSet<QString> set;
        set.reserve(qsizetype(keys.size()));
        for (std::string_view key : keys)
            set.insert(keyNames_.get(key));
        if (memoised && keySets_.size() < 64)
            keySets_.emplace_back(lasting, set);
        return set;
    }

    // Reads one element into stanza, which comes empty.
    void read(Value& value, ArtifactStanza& stanza)
    {
        if (walker_.type(value) != JSONType::object) {
            walker_.skip(value, depth_);
            return;
        }

        std::array<bool, stanzaKeyCount> seen{};
        for (std::vector<AppEntry>& list : entries_)
            list.clear();
        packages_.clear();
        deleted_.clear();
        quit_.clear();
        keys_.clear();
        lastingKeys_.clear();
        keyStorage_.clear();

        walker_.fields(value, depth_, stanzaKeys_, [&](const KeyMemo::Key& key, Value& field) {
            // A name in the walker's scratch is overwritten by the next key.
            if (key.lasting)
                lastingKeys_.push_back(key.name.data());
            keys_.push_back(key.lasting ? key.name : std::string_view(keyStorage_.emplace_back(key.name)));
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
        stanza.keys = keySet(lastingKeys_, keys_);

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
    }

private:
    void readAppEntries(Value& value, std::vector<AppEntry>& entries)
    {
        if (walker_.type(value) != JSONType::array) {
            walker_.skip(value, depth_ + 1);
            return;
        }
        walker_.elements(value, depth_ + 1, [&](Value& element, qsizetype) {
            AppEntry entry;
            switch (walker_.type(element)) {
            case JSONType::string:
                entry.name = walker_.string(element);
                break;
            case JSONType::object: {
                bool sawTarget = false;
                walker_.fields(element, depth_ + 2, appEntryKeys_, [&](const KeyMemo::Key& key, Value& field) {
                    if (!sawTarget && key.index == 0) {
                        sawTarget = true;
                        if (walker_.type(field) == JSONType::string) {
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
    void readStringOrList(Value& value, std::vector<std::string_view>& into)
    {
        switch (walker_.type(value)) {
        case JSONType::string:
            into.push_back(walker_.string(value));
            return;
        case JSONType::array: {
            const size_t start = into.size();
            bool allStrings = true;
            walker_.elements(value, depth_ + 3, [&](Value& element, qsizetype) {
                if (walker_.type(element) == JSONType::string) {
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

    void readUninstall(Value& value)
    {
        if (walker_.type(value) != JSONType::array) {
            walker_.skip(value, depth_ + 1);
            return;
        }
        walker_.elements(value, depth_ + 1, [&](Value& element, qsizetype) {
            if (walker_.type(element) != JSONType::object) {
                walker_.skip(element, depth_ + 2);
                return;
            }
            std::array<bool, uninstallKeyCount> seen{};
            walker_.fields(element, depth_ + 2, uninstallKeys_, [&](const KeyMemo::Key& key, Value& field) {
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

    W& walker_;
    int depth_;
    KeyMemo stanzaKeys_{stanzaKeyNames};
    KeyMemo appEntryKeys_{appEntryKeyNames};
    KeyMemo uninstallKeys_{uninstallKeyNames};
    std::array<std::vector<AppEntry>, stanzaKeyCount> entries_;
    std::vector<std::string_view> packages_, deleted_, quit_;
    StringPool keyNames_;
    std::vector<std::pair<std::vector<const char*>, QSet<QString>>> keySets_;
    std::vector<const char*> lastingKeys_;
    std::vector<std::string_view> keys_;
    std::deque<std::string> keyStorage_; // never moves what it holds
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

// The fewest bytes a cask object that decodes can take: its braces, and each
// required key (never spelt shorter than its converted name) with its quotes,
// colon and a value of at least two bytes, and the commas between them.
constexpr size_t smallestCaskObject()
{
    size_t bytes = 2;
    size_t required = 0;
    for (size_t f = 0; f < caskFieldCount; ++f) {
        if (caskFieldRequired[f]) {
            bytes += caskFieldNames[f].size() + 5;
            ++required;
        }
    }
    return bytes + required - 1;
}

template <typename W>
class CatalogueReader {
public:
    using Value = typename W::Value;

    explicit CatalogueReader(W& walker) : walker_(walker), stanzas_(walker, 3) {}

    // Reads one element of the catalogue into cask; false when it failed.
    bool read(Value& value, qsizetype index, Cask& cask)
    {
        index_ = index;
        ObjectFailure failure;
        const JSONType type = walker_.type(value);
        if (type != JSONType::object) {
            walker_.skip(value, 1);
            walker_.failure = mismatch(indexPath({}, index), "Dictionary", type);
            return false;
        }
        StrictReader<W> reader(
            walker_, failure, 1, [](const void* context) { return indexPath({}, *static_cast<const qsizetype*>(context)); },
            &index_);
        std::array<bool, caskFieldCount> seen{};
        walker_.fields(value, 1, caskKeys_, [&](const KeyMemo::Key& key, Value& field) {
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

    void readField(StrictReader<W>& reader, CaskField field, Value& value, Cask& cask)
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

    void readConflicts(StrictReader<W>& reader, Value& value, Cask& cask)
    {
        if (!reader.present(fConflictsWith, caskFieldNames[fConflictsWith], value, JSONType::object, "Dictionary"))
            return;
        conflictsPath_ = fieldPath(reader.path(), caskFieldNames[fConflictsWith]);
        // Failures inside the conflicts object rank as failures of that field.
        ObjectFailure inner;
        StrictReader<W> conflictsReader(
            walker_, inner, 2, [](const void* context) { return *static_cast<const QString*>(context); },
            &conflictsPath_);
        CaskConflicts conflicts;
        bool seen = false;
        walker_.fields(value, 2, conflictsKeys_, [&](const KeyMemo::Key& key, Value& field) {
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

    void readArtifacts(StrictReader<W>& reader, Value& value, Cask& cask)
    {
        if (!reader.present(fArtifacts, caskFieldNames[fArtifacts], value, JSONType::array, "Array"))
            return;
        QList<ArtifactStanza> stanzas;
        stanzas.reserve(qsizetype(walker_.sizeHint(value)));
        walker_.elements(value, 2, [&](Value& element, qsizetype) { stanzas_.read(element, stanzas.emplaceBack()); });
        cask.artifacts = std::move(stanzas);
    }

    W& walker_;
    StanzaReader<W> stanzas_;
    KeyMemo caskKeys_{caskFieldNames};
    KeyMemo conflictsKeys_{conflictsFieldNames};
    StringPool taps_;
    qsizetype index_ = 0;
    std::string_view tokenBytes_;
    QString conflictsPath_;
};

// ---- documents ----

// The catalogue: an array of cask objects.
struct CatalogueDocument {
    using Result = QList<Cask>;
    static constexpr JSONType rootType = JSONType::array;
    static constexpr const char* rootName = "Array";

    template <typename W>
    static Result read(W& walker, typename W::Value& root, size_t length)
    {
        QList<Cask> casks;
        CatalogueReader<W> reader(walker);
        // One allocation of the right size: growing the list would move every
        // cask built so far, again and again. No more casks decode than the
        // bytes can hold, whatever the count of elements.
        casks.reserve(qsizetype(std::min(walker.count(root), length / smallestCaskObject() + 1)));
        walker.elements(root, 0, [&](typename W::Value& value, qsizetype) {
            if (walker.failure) {
                walker.skip(value, 1);
                return;
            }
            const qsizetype index = casks.size();
            if (!reader.read(value, index, casks.emplaceBack()))
                casks.clear();
        });
        return casks;
    }
};

constexpr std::array<std::string_view, 1> analyticsFieldNames = {"items"};
enum ItemField { iCask, iCount, itemFieldCount };
constexpr std::array<std::string_view, itemFieldCount> itemFieldNames = {"cask", "count"};

// The install counts: an object whose "items" hold one object per cask.
struct AnalyticsDocument {
    using Result = CaskAnalyticsResponse;
    static constexpr JSONType rootType = JSONType::object;
    static constexpr const char* rootName = "Dictionary";

    template <typename W>
    static Result read(W& walker, typename W::Value& root, size_t)
    {
        using Value = typename W::Value;
        CaskAnalyticsResponse response;
        bool sawItems = false;
        KeyMemo rootKeys(analyticsFieldNames);
        KeyMemo itemKeys(itemFieldNames);
        walker.fields(root, 0, rootKeys, [&](const KeyMemo::Key& key, Value& value) {
            if (sawItems || key.index != 0) {
                walker.skip(value, 1);
                return;
            }
            sawItems = true;
            const JSONType type = walker.type(value);
            if (type != JSONType::array) {
                walker.skip(value, 1);
                walker.failure = mismatch(QStringLiteral("items"), "Array", type);
                return;
            }
            walker.elements(value, 1, [&](Value& element, qsizetype index) {
                if (walker.failure) {
                    walker.skip(element, 2);
                    return;
                }
                const JSONType elementType = walker.type(element);
                if (elementType != JSONType::object) {
                    walker.skip(element, 2);
                    walker.failure = mismatch(indexPath(QStringLiteral("items"), index), "Dictionary", elementType);
                    return;
                }
                const QString path = indexPath(QStringLiteral("items"), index);
                ObjectFailure failure;
                StrictReader<W> reader(
                    walker, failure, 2, [](const void* context) { return *static_cast<const QString*>(context); },
                    &path);
                std::array<std::optional<QString>, itemFieldCount> values;
                std::array<bool, itemFieldCount> seen{};
                walker.fields(element, 2, itemKeys, [&](const KeyMemo::Key& itemKey, Value& field) {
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
    }
};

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

// A root of the wrong kind: the document is still read through for its
// syntax before the mismatch is reported.
void rejectRoot(od::document& document, OnDemandWalker& walker, const char* expected)
{
    const JSONType type = OnDemandWalker::type(take(document.type()));
    switch (type) {
    case JSONType::object:
    case JSONType::array: {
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
        if (type == JSONType::string)
            take(document.get_string());
        else
            OnDemandWalker::atom(token);
    }
    }
    walker.failure = mismatch({}, expected, type);
}

// The exact walk over a padded document of length bytes: a syntax fault
// becomes DecodingError (truncatedJSON when the document stops early), else
// the first record failure, else the document's value.
template <typename Document>
typename Document::Result decodeExactly(const QByteArray& json, qsizetype length)
{
    OnDemandWalker walker(json.constData() + length);
    try {
        od::parser parser;
        od::document document = take(parser.iterate(json.constData(), size_t(length), size_t(json.size())));
        typename Document::Result result;
        if (OnDemandWalker::type(take(document.type())) != Document::rootType) {
            rejectRoot(document, walker, Document::rootName);
        } else {
            od::value root = take(document.get_value());
            result = Document::read(walker, root, size_t(length));
        }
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

// The walk over the tape, or nothing when the parser refuses the document.
template <typename Document>
std::optional<typename Document::Result> decodeFromTape(simdjson::dom::parser& parser, const QByteArray& json,
                                                        qsizetype length)
{
    const size_t bytes = size_t(length);
    if (bytes > simdjson::SIMDJSON_MAXSIZE_BYTES)
        return std::nullopt;
    // The parser would grow its index and its tape to the exact size by
    // itself; both get the headroom here, and the depth limit is set once.
    const size_t capacity = std::min(std::max(bytes + bytes / capacityHeadroomDivisor, simdjson::dom::MINIMAL_DOCUMENT_CAPACITY),
                                     simdjson::SIMDJSON_MAXSIZE_BYTES);
    if (parser.capacity() < bytes || parser.max_depth() != tapeMaximumDepth) {
        if (parser.allocate(std::max(capacity, parser.capacity()), tapeMaximumDepth) != simdjson::SUCCESS)
            return std::nullopt;
        adviseLargePages(parser.implementation->structural_indexes.get(), simdjsonIndexBytes(parser.capacity()));
    }
    if (parser.doc.capacity() < bytes) {
        if (parser.doc.allocate(capacity) != simdjson::SUCCESS)
            return std::nullopt;
        adviseLargePages(parser.doc.tape.get(), simdjsonTapeBytes(capacity));
        adviseLargePages(parser.doc.string_buf.get(), simdjsonStringBufferBytes(capacity));
    }
    simdjson::dom::element root;
    if (parser.parse(json.constData(), bytes, false).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    TapeWalker walker;
    typename Document::Result result;
    const JSONType type = TapeWalker::type(root);
    try {
        if (type != Document::rootType)
            walker.failure = mismatch({}, Document::rootName, type);
        else
            result = Document::read(walker, root, bytes);
    } catch (const MalformedJSON&) {
        return std::nullopt;
    }
    if (walker.failure)
        throw *walker.failure;
    return result;
}

} // namespace

struct CaskDocumentDecoder::Parser {
    simdjson::dom::parser dom;

    template <typename Document>
    typename Document::Result decode(QByteArray& json)
    {
        // The parsers read a little past the end: zeroes there, so that
        // nothing beyond the document can pass for a token. They go again
        // after the decode; buffers far beyond a catalogue go with them.
        const qsizetype length = json.size();
        json.append(decodingPadding, '\0');
        struct Restore {
            QByteArray& json;
            qsizetype length;
            simdjson::dom::parser& parser;
            ~Restore()
            {
                json.truncate(length);
                if (parser.capacity() > largestKeptCapacity)
                    parser = simdjson::dom::parser();
            }
        } restore{json, length, dom};
        if (std::optional<typename Document::Result> result = decodeFromTape<Document>(dom, json, length))
            return std::move(*result);
        return decodeExactly<Document>(json, length);
    }
};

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

CaskDocumentDecoder::CaskDocumentDecoder() : parser_(std::make_unique<Parser>()) {}

CaskDocumentDecoder::~CaskDocumentDecoder() = default;

QList<Cask> CaskDocumentDecoder::decodeCaskCatalogue(QByteArray& json)
{
    return parser_->decode<CatalogueDocument>(json);
}

CaskAnalyticsResponse CaskDocumentDecoder::decodeCaskAnalytics(QByteArray& json)
{
    return parser_->decode<AnalyticsDocument>(json);
}

void CaskDocumentDecoder::releaseLargeBuffers()
{
    if (bufferCapacity() > largestIdleCapacity)
        parser_->dom = simdjson::dom::parser();
}

size_t CaskDocumentDecoder::bufferCapacity() const
{
    return std::max(parser_->dom.capacity(), parser_->dom.doc.capacity());
}

QString CaskDocumentDecoder::kernel()
{
    return QString::fromStdString(simdjson::get_active_implementation()->name());
}

QList<Cask> decodeCaskCatalogue(QByteArray json)
{
    return CaskDocumentDecoder().decodeCaskCatalogue(json);
}

CaskAnalyticsResponse decodeCaskAnalytics(QByteArray json)
{
    return CaskDocumentDecoder().decodeCaskAnalytics(json);
}

QByteArray readForDecoding(QIODevice& device)
{
    QByteArray body;
    const qint64 available = std::max<qint64>(device.bytesAvailable(), 0);
    body.reserve(qsizetype(available) + decodingPadding);
    body.resize(qsizetype(available));
    body.resize(qsizetype(std::max<qint64>(device.read(body.data(), available), 0)));
    // A device may hold more than it announced.
    const QByteArray rest = device.readAll();
    if (!rest.isEmpty()) {
        body.reserve(body.size() + rest.size() + decodingPadding);
        body.append(rest);
    }
    return body;
}

} // namespace tarnova
