#pragma once

#include "catalog/Cask.h"
#include "support/ResponseLimits.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace tarnova {

// One category of the makers' metadata: its default name and its symbol.
struct CategoryDefinition {
    QString displayName;
    QString icon;
    bool operator==(const CategoryDefinition&) const = default;
};

// The main and further categories of one cask token.
struct TokenCategoryMapping {
    QString primary;
    QStringList secondary;
    bool operator==(const TokenCategoryMapping&) const = default;
};

// An application that the makers know a cask installs.
struct CaskAppIdentity {
    QString bundleName;
    QString bundleIdentifier;
    bool operator==(const CaskAppIdentity&) const = default;
};

using CategoryDefinitions = QHash<QString, CategoryDefinition>;
using TokenCategoryMappings = QHash<QString, TokenCategoryMapping>;
using CaskAppIdentities = QHash<QString, QList<CaskAppIdentity>>;
using OptionalText = std::optional<QString>;
using OptionalTokenSet = std::optional<QSet<QString>>;

// The makers' document "categories.json".
struct CaskCategoryData {
    qint64 version = 0;
    QString generatedDate;
    std::optional<QString> releaseTag;
    CategoryDefinitions categories;
    TokenCategoryMappings tokenToCategory;
    std::optional<QStringList> iconTokens;
    std::optional<CaskAppIdentities> appIdentities;
    std::optional<QString> metadataUpdatedAt;

    bool operator==(const CaskCategoryData&) const = default;

    // Keys as written; a missing required key or a value of the wrong type
    // rejects the whole document. Optional keys holding null count as absent.
    static std::optional<CaskCategoryData> fromJson(const QByteArray& json);
};

// A category with its id, in sidebar order.
struct SortedCategory {
    QString id;
    CategoryDefinition definition;
    bool operator==(const SortedCategory&) const = default;
};

// The name shown for a category: the table's "category.<id>" entry, else the
// default name, else (with an empty default) the key itself.
QString localizedCategoryName(const QString& categoryId, const QString& defaultName);

// Orders two metadata stamps character by character by Unicode code point.
int compareCodePoints(QStringView a, QStringView b);

// The download folder of the makers' latest metadata release (a user default).
QUrl releaseAssetBaseURL();

// A metadata file is some hundred kilobytes; this leaves room to grow.
inline constexpr ResponseLimits metadataAssetLimits{8 * 1024 * 1024, std::chrono::seconds(60)};

namespace detail {
// Makes the built-in metadata files of this library readable as resources.
void registerMetadataResources();

// A JSON number that is a whole 64-bit integer; nothing for any other value.
std::optional<qint64> readWholeInteger(const QJsonValue& value);

// The whole contents of a file; nothing when it is missing or unreadable.
std::optional<QByteArray> readWholeFile(const QString& path);

// A built-in metadata file decoded with Document::fromJson; nothing on any failure.
template <typename Document>
std::optional<Document> readMetadataFile(const QString& path)
{
    std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return Document::fromJson(*bytes);
}

// The body of one release file; nothing on a transport error, a response that
// is not HTTP, a status outside 200 to 299, or an answer over the limits.
QCoro::Task<std::optional<QByteArray>> downloadReleaseAsset(QUrl baseURL, QString fileName,
                                                            QPointer<QNetworkAccessManager> network,
                                                            ResponseLimits limits);
} // namespace detail

// Downloads one file of the latest metadata release and decodes it away from
// the GUI thread with Document::fromJson; nothing on any failure. Without a
// network client, one is made for the request.
template <typename Document>
QCoro::Task<std::optional<Document>> fetchRemoteMetadata(QString fileName, QUrl baseURL = releaseAssetBaseURL(),
                                                         QNetworkAccessManager* network = nullptr,
                                                         ResponseLimits limits = metadataAssetLimits)
{
    // Only named objects are awaited: this compiler may destroy temporaries of
    // an awaiting expression twice.
    QCoro::Task<std::optional<QByteArray>> download =
        detail::downloadReleaseAsset(std::move(baseURL), std::move(fileName), network, limits);
    std::optional<QByteArray> body = co_await download;
    if (!body)
        co_return std::nullopt;
    QFuture<std::optional<Document>> decoding = QtConcurrent::run(&Document::fromJson, std::move(*body));
    std::optional<Document> document = co_await decoding;
    co_return document;
}

// The makers' category metadata for the cask catalogue, held in memory on the
// GUI thread: categories, token mappings, hosted icons and application
// identities, with the stamps of the document they came from.
class CategoryService : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnova::CategoryDefinitions categoryDefinitions READ categoryDefinitions NOTIFY categoryDefinitionsChanged)
    Q_PROPERTY(tarnova::TokenCategoryMappings tokenMappings READ tokenMappings NOTIFY tokenMappingsChanged)
    Q_PROPERTY(qint64 version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString generatedDate READ generatedDate NOTIFY generatedDateChanged)
    Q_PROPERTY(tarnova::OptionalText releaseTag READ releaseTag NOTIFY releaseTagChanged)
    Q_PROPERTY(tarnova::OptionalTokenSet iconTokens READ iconTokens NOTIFY iconTokensChanged)
    Q_PROPERTY(tarnova::CaskAppIdentities appIdentities READ appIdentities NOTIFY appIdentitiesChanged)
    Q_PROPERTY(tarnova::OptionalText metadataUpdatedAt READ metadataUpdatedAt NOTIFY metadataUpdatedAtChanged)
    Q_PROPERTY(qint64 catalogStateRevision READ catalogStateRevision NOTIFY catalogStateRevisionChanged)

public:
    // The built-in copy among the program's resources.
    static const QString bundledCategoriesPath;

    // Reads the built-in copy and downloads from the release folder of the settings.
    explicit CategoryService(QObject* parent = nullptr);
    // Reads the copy at bundledPath and downloads from baseURL (empty: the
    // settings) through network (none: a client per request).
    CategoryService(QString bundledPath, QString baseURL, QNetworkAccessManager* network, QObject* parent = nullptr);

    const CategoryDefinitions& categoryDefinitions() const { return categoryDefinitions_; }
    const TokenCategoryMappings& tokenMappings() const { return tokenMappings_; }
    qint64 version() const { return version_; }
    const QString& generatedDate() const { return generatedDate_; }
    const OptionalText& releaseTag() const { return releaseTag_; }
    const OptionalTokenSet& iconTokens() const { return iconTokens_; }
    const CaskAppIdentities& appIdentities() const { return appIdentities_; }
    const OptionalText& metadataUpdatedAt() const { return metadataUpdatedAt_; }
    qint64 catalogStateRevision() const { return catalogStateRevision_; }

    // Applies the built-in copy while nothing is applied; never fails.
    QCoro::Task<> loadBundledCategories();
    // Downloads "categories.json" of the latest release; nothing on any failure.
    QCoro::Task<std::optional<CaskCategoryData>> fetchRemoteCategories();

    // Replaces the state with the document and counts a new revision.
    void applyCategoryData(const CaskCategoryData& data);
    // Applies a document of the held version with a later generation stamp,
    // or an equal one and a later metadata stamp.
    void applyCategoryDataIfNewer(const CaskCategoryData& data);

    // Every category, "other" last, the rest by localised name ignoring case.
    QList<SortedCategory> sortedCategories() const;
    // Sets each cask's catalogBundleIdentifiers from the identities whose
    // bundle name one of the cask's applications carries; whether any cask
    // changed. Only a cask that changes is written, so a list shared with
    // others is copied only then.
    bool attachCatalogBundleIdentifiers(QList<Cask>& casks) const;

signals:
    void categoryDefinitionsChanged();
    void tokenMappingsChanged();
    void versionChanged();
    void generatedDateChanged();
    void releaseTagChanged();
    void iconTokensChanged();
    void appIdentitiesChanged();
    void metadataUpdatedAtChanged();
    void catalogStateRevisionChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (CategoryService::*changed)());

    QString bundledPath_;
    QString baseURL_;
    QPointer<QNetworkAccessManager> network_;

    CategoryDefinitions categoryDefinitions_;
    TokenCategoryMappings tokenMappings_;
    qint64 version_ = 0;
    QString generatedDate_;
    OptionalText releaseTag_;
    OptionalTokenSet iconTokens_;
    CaskAppIdentities appIdentities_;
    OptionalText metadataUpdatedAt_;
    qint64 catalogStateRevision_ = 0;
};

} // namespace tarnova
