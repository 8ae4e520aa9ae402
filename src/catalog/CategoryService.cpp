/*
 * Reads the category metadata document, from a built-in resource or a remote release asset, and
 * answers questions about it. Either way the JSON goes through one strict reader that yields a
 * whole document or nothing. Loading and fetching are separate steps: the built-in copy is applied
 * by its own loader, while a fetched one is returned to the caller and changes the service only
 * through the apply methods. Applying stores each part, signals the parts that differ and then
 * raises a revision counter. Sorting and the bundle identifier pass read that stored state and
 * leave it unchanged.
 */
#include "CategoryService.h"

#include "catalog/RemoteSources.h"
#include "support/DeleteLater.h"
#include "support/Localizable.h"

#include <QCollator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include <qcoro/qcoronetworkreply.h>

// Stays outside any namespace because Q_INIT_RESOURCE declares an external function, which would
// otherwise be looked up inside the namespace and fail to link.
static void initCatalogMetadataResource()
{
    Q_INIT_RESOURCE(catalog_metadata);
}

namespace tarnova {
namespace {

// Qt counts this as time without any bytes moving, so a slow transfer that keeps progressing may
// last longer than ten seconds.
constexpr int metadataRequestTimeoutMs = 10'000;

std::optional<QString> readString(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// One element that is not a string rejects the whole list, while an empty array is valid and gives
// an empty list.
std::optional<QStringList> readStrings(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

// Reads an object whose every value is one record; any bad record rejects all.
template <typename Record, typename ReadRecord>
std::optional<QHash<QString, Record>> readMap(const QJsonValue& value, ReadRecord readRecord)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    QHash<QString, Record> result;
    result.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The record reader sees the value alone; the key becomes the map key unchecked. An empty
        // object skips the loop and gives an empty map, which counts as a success.
        std::optional<Record> record = readRecord(it.value());
        if (!record)
            return std::nullopt;
        result.insert(it.key(), std::move(*record));
    }
    return result;
}

// toObject() gives an empty object for any other kind of value, so the lookups before the
// isObject() test are harmless and simply find nothing.
std::optional<CategoryDefinition> readCategoryDefinition(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto displayName = readString(object.value(QLatin1String("displayName")));
    const auto icon = readString(object.value(QLatin1String("icon")));
    if (!value.isObject() || !displayName || !icon)
        return std::nullopt;
    return CategoryDefinition{*displayName, *icon};
}

std::optional<TokenCategoryMapping> readTokenMapping(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto primary = readString(object.value(QLatin1String("primary")));
    const auto secondary = readStrings(object.value(QLatin1String("secondary")));
    if (!value.isObject() || !primary || !secondary)
        return std::nullopt;
    return TokenCategoryMapping{*primary, *secondary};
}

// Keeps the array's order and any repeats; a single element lacking either string rejects the
// list, and through readMap the whole map.
std::optional<QList<CaskAppIdentity>> readAppIdentities(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<CaskAppIdentity> result;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        const auto bundleName = readString(object.value(QLatin1String("bundleName")));
        const auto bundleIdentifier = readString(object.value(QLatin1String("bundleIdentifier")));
        if (!element.isObject() || !bundleName || !bundleIdentifier)
            return std::nullopt;
        result.append(CaskAppIdentity{*bundleName, *bundleIdentifier});
    }
    return result;
}

// Looking up a missing key gives an undefined value, which Qt keeps apart from an explicit null;
// both count as absent here.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// Reads an optional key: absent or null gives an empty optional; a present
// value that does not read fails the document through `ok`.
template <typename Read>
auto readOptional(const QJsonObject& object, const char* key, bool& ok, Read read) -> decltype(read(QJsonValue()))
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return std::nullopt;
    auto result = read(value);
    // The flag is only ever lowered, so one flag can serve a row of calls and be tested once after
    // the last.
    if (!result)
        ok = false;
    return result;
}

// Compiled on first use and shared afterwards. "org.sample.app" matches; "app" has no dot and
// "org..app" has an empty group, so neither does.
const QRegularExpression& bundleIdentifierPattern()
{
    // Two or more groups of ASCII letters, digits and hyphens joined by single
    // dots; anchored at both ends so a trailing line break does not slip through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+")));
    return pattern;
}

// The path "/files" and the name "categories.json" give "/files/categories.json", with or without
// a slash at the end of the base path. The other parts of the base URL are kept.
QUrl releaseAssetURL(QUrl baseURL, const QString& fileName)
{
    QString path = baseURL.path();
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    baseURL.setPath(path + fileName);
    return baseURL;
}

} // namespace

std::optional<CaskCategoryData> CaskCategoryData::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    // A wrong type in any of these four required keys rejects the document, just as a missing key
    // does.
    const auto version = detail::readWholeInteger(object.value(QLatin1String("version")));
    const auto generatedDate = readString(object.value(QLatin1String("generatedDate")));
    const auto categories = readMap<CategoryDefinition>(object.value(QLatin1String("categories")), readCategoryDefinition);
    const auto tokenToCategory =
        readMap<TokenCategoryMapping>(object.value(QLatin1String("tokenToCategory")), readTokenMapping);
    if (!version || !generatedDate || !categories || !tokenToCategory)
        return std::nullopt;

    // Lowered by an optional key that is present but malformed, which then fails the document
    // instead of passing for absent.
    bool ok = true;
    CaskCategoryData data;
    data.version = *version;
    data.generatedDate = *generatedDate;
    data.categories = *categories;
    data.tokenToCategory = *tokenToCategory;
    data.releaseTag = readOptional(object, "releaseTag", ok, readString);
    data.iconTokens = readOptional(object, "iconTokens", ok, readStrings);
    data.appIdentities = readOptional(object, "appIdentities", ok, [](const QJsonValue& value) {
        return readMap<QList<CaskAppIdentity>>(value, readAppIdentities);
    });
    data.metadataUpdatedAt = readOptional(object, "metadataUpdatedAt", ok, readString);
    if (!ok)
        return std::nullopt;
    return data;
}

// The id "games" is looked up as "category.games". Without a table entry the document's own name
// serves, and if that is empty the key itself is returned, so the result is never blank.
QString localizedCategoryName(const QString& categoryId, const QString& defaultName)
{
    const QString key = QStringLiteral("category.") + categoryId;
    if (std::optional<QString> entry = LocalizationTable::shared().entry(key))
        return *entry;
    return defaultName.isEmpty() ? key : defaultName;
}

// Returns -1, 0 or 1. U+1F600 is stored as D83D DE00, so by code units it would come before
// U+FF5E; decoded, 1F600 is the larger and comes after it.
int compareCodePoints(QStringView a, QStringView b)
{
    // QString compares UTF-16 code units, which orders characters beyond the
    // Basic Multilingual Plane before U+E000..U+FFFF; decode to compare scalars.
    auto left = a.begin();
    auto right = b.begin();
    const auto next = [](QStringView text, const QChar*& it) -> char32_t {
        const char16_t unit = it->unicode();
        ++it;
        // The iterator has already moved past the first unit, so the end must be tested before the
        // second is read. A surrogate without its partner is compared by its own value.
        if (QChar::isHighSurrogate(unit) && it != text.end() && it->isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(unit, it->unicode());
            ++it;
            return scalar;
        }
        return unit;
    };
    while (left != a.end() && right != b.end()) {
        const char32_t x = next(a, left);
        const char32_t y = next(b, right);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (left == a.end() && right == b.end())
        return 0;
    // With everything equal up to here, the text that ran out first is a prefix of the other and
    // sorts before it.
    return left == a.end() ? -1 : 1;
}

QUrl releaseAssetBaseURL()
{
    return QUrl(RemoteSources::metadataReleaseAssetBaseURL());
}

std::optional<qint64> detail::readWholeInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Two different fallbacks agree only when the number is a whole qint64.
    const qint64 first = value.toInteger(0);
    // For 2.5 the calls give 0 and 1, so it is refused; for 3 both give 3. A single call with
    // fallback 0 could not tell a failure from a stored 0.
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<QByteArray> detail::readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so only the error state shows that the
    // bytes are incomplete. An empty file gives an empty array, not an empty optional.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void detail::registerMetadataResources()
{
    // The static's initialiser runs once however many services are built, and the comma expression
    // merely gives the void call a value to store.
    static const bool registered = (initCatalogMetadataResource(), true);
    Q_UNUSED(registered);
}

// The parameters are taken by value because the coroutine's frame outlives the call, and
// references could dangle once it suspends. Every failure, from an unusable address to a bad
// status, ends as an empty optional.
QCoro::Task<std::optional<QByteArray>> detail::downloadReleaseAsset(QUrl baseURL, QString fileName,
                                                                    QPointer<QNetworkAccessManager> network,
                                                                    ResponseLimits limits)
{
    // An unset source (the default) is never asked; the built-in copy serves.
    if (!baseURL.isValid() || baseURL.isRelative())
        co_return std::nullopt;
    // This frame can end while the reply is still emitting finished(); deleting
    // the manager then would delete the reply inside its own signal.
    DeleteLaterPointer<QNetworkAccessManager> ownNetwork;
    // Null either because the caller passed none or because its manager has since been deleted; a
    // manager made here belongs to this frame.
    if (!network) {
        ownNetwork.reset(new QNetworkAccessManager);
        network = ownNetwork.get();
    }
    QNetworkRequest request(releaseAssetURL(std::move(baseURL), fileName));
    request.setTransferTimeout(metadataRequestTimeoutMs);
    const QPointer<ResponseLimiter> limiter = ResponseLimiter::get(*network, request, limits);
    // Held weakly because the reply can be deleted during the wait, for instance along with its
    // manager. The check after the wait must come before anything else touches the reply.
    QPointer<QNetworkReply> reply = limiter->reply();
    QNetworkReply* pending = reply.data();
    co_await pending;
    if (!reply)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the reply can still be read below; nothing after this
    // point suspends.
    reply->deleteLater();
    if (limiter->breach() != ResponseLimitBreach::none || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    // A reply that did not come over HTTP carries no status code and is refused, even if it
    // finished without an error.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return std::nullopt;
    const int code = status.toInt();
    if (code < 200 || code > 299)
        co_return std::nullopt;
    co_return limiter->takeBody();
}

const QString CategoryService::bundledCategoriesPath = QStringLiteral(":/tarnova/metadata/categories.json");

CategoryService::CategoryService(QObject* parent)
    : CategoryService(bundledCategoriesPath, QString(), nullptr, parent)
{
}

// An empty baseURL selects the default release source, and a null network makes each download
// create its own manager. Resources are registered here so that a path starting with ":/" can be
// opened by the first load.
CategoryService::CategoryService(QString bundledPath, QString baseURL, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), bundledPath_(std::move(bundledPath)), baseURL_(std::move(baseURL)), network_(network)
{
    detail::registerMetadataResources();
}

template <typename T>
void CategoryService::assign(T& field, T value, void (CategoryService::*changed)())
{
    // Compared before the move, since afterwards the old value is gone. The signal follows the
    // store, so a slot that reads the field finds the new value.
    const bool differs = !(field == value);
    field = std::move(value);
    if (differs)
        emit(this->*changed)();
}

// Version 0 stands for nothing loaded yet; once a document with another version is in place this
// does nothing. A file that cannot be read or parsed leaves the state as it was.
QCoro::Task<> CategoryService::loadBundledCategories()
{
    if (version_ != 0)
        co_return;
    // The service can be destroyed while the file is read on a pool thread. After the wait this
    // pointer is tested first, so that version_ is not read from a dead object.
    QPointer<CategoryService> self(this);
    QFuture<std::optional<CaskCategoryData>> reading =
        QtConcurrent::run(&detail::readMetadataFile<CaskCategoryData>, bundledPath_);
    std::optional<CaskCategoryData> data = co_await reading;
    // Another load may have applied a document while the file was read.
    if (!self || !data || version_ != 0)
        co_return;
    applyCategoryData(*data);
}

// Hands the document back without applying it. Members are read only before the wait, and this
// frame touches none afterwards.
QCoro::Task<std::optional<CaskCategoryData>> CategoryService::fetchRemoteCategories()
{
    QCoro::Task<std::optional<CaskCategoryData>> fetch = fetchRemoteMetadata<CaskCategoryData>(
        QStringLiteral("categories.json"), baseURL_.isEmpty() ? releaseAssetBaseURL() : QUrl(baseURL_), network_.data());
    std::optional<CaskCategoryData> data = co_await fetch;
    co_return data;
}

// Each signal goes out as its field is stored, when later fields may still hold old values.
// Listeners that need a consistent whole should wait for catalogStateRevisionChanged, which comes
// last.
void CategoryService::applyCategoryData(const CaskCategoryData& data)
{
    assign(categoryDefinitions_, data.categories, &CategoryService::categoryDefinitionsChanged);
    assign(tokenMappings_, data.tokenToCategory, &CategoryService::tokenMappingsChanged);
    assign(version_, data.version, &CategoryService::versionChanged);
    assign(generatedDate_, data.generatedDate, &CategoryService::generatedDateChanged);
    assign(releaseTag_, data.releaseTag, &CategoryService::releaseTagChanged);
    // An absent list stays an empty optional, distinct from a present but empty list, which
    // becomes an empty set.
    OptionalTokenSet tokens;
    if (data.iconTokens)
        tokens = QSet<QString>(data.iconTokens->cbegin(), data.iconTokens->cend());
    assign(iconTokens_, std::move(tokens), &CategoryService::iconTokensChanged);
    // Unlike releaseTag and iconTokens, which are cleared when the document lacks them, the
    // identities and metadataUpdatedAt keep their earlier values.
    if (data.appIdentities)
        assign(appIdentities_, *data.appIdentities, &CategoryService::appIdentitiesChanged);
    if (data.metadataUpdatedAt)
        assign(metadataUpdatedAt_, data.metadataUpdatedAt, &CategoryService::metadataUpdatedAtChanged);
    // Raised on every apply, even when no field differed.
    ++catalogStateRevision_;
    emit catalogStateRevisionChanged();
}

// Only a document of the version already held competes. A later generatedDate wins outright, an
// earlier one loses, and on a tie metadataUpdatedAt decides.
void CategoryService::applyCategoryDataIfNewer(const CaskCategoryData& data)
{
    if (data.version != version_)
        return;
    const int generated = compareCodePoints(data.generatedDate, generatedDate_);
    if (generated < 0)
        return;
    // An absent stamp counts as empty text, which sorts before any other: a document that adds a
    // stamp wins the tie. Equal stamps lose, so fetching the same document again emits nothing.
    if (generated == 0
        && compareCodePoints(data.metadataUpdatedAt.value_or(QString()), metadataUpdatedAt_.value_or(QString())) <= 0)
        return;
    applyCategoryData(data);
}

QList<SortedCategory> CategoryService::sortedCategories() const
{
    // Carries the display name beside the category so that it is looked up once per category, not
    // at every comparison.
    struct Entry {
        SortedCategory category;
        QString name;
    };
    QList<Entry> entries;
    entries.reserve(categoryDefinitions_.size());
    for (auto it = categoryDefinitions_.cbegin(); it != categoryDefinitions_.cend(); ++it)
        entries.append({{it.key(), it.value()}, localizedCategoryName(it.key(), it.value().displayName)});

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString other = QStringLiteral("other");
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        // Testing a first also answers false when both sides are "other", as std::sort requires of
        // an element compared with itself. The second test then puts every other category ahead of
        // it.
        if (a.category.id == other)
            return false;
        if (b.category.id == other)
            return true;
        if (const int order = collator.compare(a.name, b.name); order != 0)
            return order < 0;
        // Equal names get a fixed order so the sidebar does not shuffle between runs.
        return a.category.id < b.category.id;
    });

    QList<SortedCategory> result;
    result.reserve(entries.size());
    for (Entry& entry : entries)
        result.append(std::move(entry.category));
    return result;
}

// Rebuilds the identifier list of each cask from the stored identities and returns whether any
// list changed. A second call with the same data therefore returns false.
bool CategoryService::attachCatalogBundleIdentifiers(QList<Cask>& casks) const
{
    bool changed = false;
    for (qsizetype index = 0; index < casks.size(); ++index) {
        // Reading through a const view keeps a shared list from being copied; only a real change
        // below detaches it.
        const Cask& cask = std::as_const(casks)[index];
        // Starts empty, so a cask whose token has no identities any more loses the identifiers it
        // had.
        QStringList identifiers;
        const auto identities = appIdentities_.constFind(cask.token);
        if (identities != appIdentities_.cend()) {
            const QStringList appNames = cask.appNames();
            const QStringList candidates = cask.packageAppNameCandidates();
            QSet<QString> names(appNames.cbegin(), appNames.cend());
            names.unite(QSet<QString>(candidates.cbegin(), candidates.cend()));
            for (const CaskAppIdentity& identity : *identities) {
                // The bundle name must equal one of the cask's names exactly, case included.
                // Accepted identifiers keep the document's order, which matters to the list
                // comparison below.
                if (!names.isEmpty() && names.contains(identity.bundleName)
                    && bundleIdentifierPattern().match(identity.bundleIdentifier).hasMatch())
                    identifiers.append(identity.bundleIdentifier);
            }
        }
        if (cask.catalogBundleIdentifiers == identifiers)
            continue;
        // This access may detach the list and move its elements to new storage, so the cask
        // reference is not used after it.
        casks[index].catalogBundleIdentifiers = std::move(identifiers);
        changed = true;
    }
    return changed;
}

} // namespace tarnova
