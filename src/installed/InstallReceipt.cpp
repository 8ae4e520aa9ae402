#include "InstallReceipt.h"

#include "support/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tarnova {
namespace {

std::optional<QDateTime> dateFromSeconds(const QJsonValue& value)
{
    double seconds = 0;
    if (value.isDouble())
        seconds = value.toDouble();
    else if (value.isBool())
        seconds = value.toBool() ? 1 : 0;
    else
        return std::nullopt;
    // Milliseconds are as fine as a QDateTime goes; a time beyond its range is no date.
    const double milliseconds = std::round(seconds * 1000);
    if (!(std::fabs(milliseconds) < 9.2e18))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), Qt::UTC);
}

// The last component of a file path, as the bundle's name on disk.
std::optional<QString> lastPathComponent(const QString& path)
{
    // An empty path names no file; the current folder's name would be a guess.
    if (path.isEmpty())
        return std::nullopt;
    QStringView trimmed(path);
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return QStringLiteral("/");
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

QStringList bundleNamesFromArtifacts(const QJsonValue& uninstallArtifacts)
{
    QStringList names;
    if (!uninstallArtifacts.isArray())
        return names;
    const QJsonArray artifacts = uninstallArtifacts.toArray();
    for (const QJsonValue& artifact : artifacts)
        if (!artifact.isObject())
            return names;

    for (const QJsonValue& artifact : artifacts) {
        const QJsonValue apps = artifact.toObject().value(QLatin1String("app"));
        if (!apps.isArray())
            continue;
        for (const QJsonValue& item : apps.toArray()) {
            if (item.isString()) {
                names.append(item.toString());
                continue;
            }
            if (!item.isObject() || names.isEmpty())
                continue;
            // { "target": path } renames the bundle named just before it.
            const QJsonValue target = item.toObject().value(QLatin1String("target"));
            if (!target.isString())
                continue;
            if (const std::optional<QString> name = lastPathComponent(target.toString()))
                names.last() = *name;
        }
    }
    return names;
}

} // namespace

InstallReceipt InstallReceipt::fromData(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw CocoaError(CocoaError::propertyListReadCorrupt, parseError.errorString());
    if (!document.isObject())
        throw CocoaError(CocoaError::fileReadCorruptFile);

    const QJsonObject receipt = document.object();
    return {bundleNamesFromArtifacts(receipt.value(QLatin1String("uninstall_artifacts"))),
            dateFromSeconds(receipt.value(QLatin1String("time")))};
}

} // namespace tarnova
