#pragma once

// Builders of the folder trees the installed-software tests scan: application
// bundles with XML or binary property lists, files, tools and scripts.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QVariant>

#include <plist/plist.h>

#include "FileTree.h"

#include <optional>
#include <sys/stat.h>

namespace tarnova::test {

enum class PlistFormat { xml, binary };

// A property-list dictionary of text values, except that an integer QVariant
// becomes an integer node.
inline QByteArray propertyList(const QList<std::pair<QString, QVariant>>& entries, PlistFormat format)
{
    plist_t dictionary = plist_new_dict();
    for (const auto& [key, value] : entries) {
        plist_t node = value.typeId() == QMetaType::Int ? plist_new_uint(value.toInt())
                                                         : plist_new_string(value.toString().toUtf8().constData());
        plist_dict_set_item(dictionary, key.toUtf8().constData(), node);
    }
    char* data = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (format == PlistFormat::xml) {
        plist_to_xml(dictionary, &data, &length);
        bytes = QByteArray(data, length);
        plist_to_xml_free(data);
    } else {
        plist_to_bin(dictionary, &data, &length);
        bytes = QByteArray(data, length);
        plist_to_bin_free(data);
    }
    plist_free(dictionary);
    return bytes;
}

// A file the owner may run.
inline void writeExecutable(const QString& path, const QByteArray& bytes)
{
    writeFile(path, bytes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        qFatal("cannot make %s", qPrintable(path));
}

inline void makeLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).path());
    if (!QFile::link(target, link))
        qFatal("cannot link %s", qPrintable(link));
}

inline void makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("cannot make fifo %s", qPrintable(path));
}

// Pads the file with blanks to the given size, or makes it that large and
// sparse (holes read as zeros) when `sparse`.
inline void growFile(const QString& path, qint64 size, bool sparse = false)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(path));
    const qint64 from = file.size();
    if (sparse ? !file.resize(size) : (file.seek(from), file.write(QByteArray(size - from, ' ')) != size - from))
        qFatal("cannot grow %s", qPrintable(path));
}

// What one application bundle holds.
struct BundleSpec {
    std::optional<QString> identifier = std::nullopt;
    std::optional<QVariant> shortVersion = std::nullopt;
    std::optional<QString> version = std::nullopt;
    PlistFormat format = PlistFormat::xml;
    bool macAppStore = false;
};

// An application bundle at the path: Contents/Info.plist naming the
// executable Contents/MacOS/Main, which exists and may be run.
inline QString makeBundle(const QString& path, const BundleSpec& spec = {})
{
    QList<std::pair<QString, QVariant>> entries{{QStringLiteral("CFBundleExecutable"), QStringLiteral("Main")}};
    if (spec.identifier)
        entries.append({QStringLiteral("CFBundleIdentifier"), *spec.identifier});
    if (spec.shortVersion)
        entries.append({QStringLiteral("CFBundleShortVersionString"), *spec.shortVersion});
    if (spec.version)
        entries.append({QStringLiteral("CFBundleVersion"), *spec.version});
    writeFile(path + QStringLiteral("/Contents/Info.plist"), propertyList(entries, spec.format));
    writeExecutable(path + QStringLiteral("/Contents/MacOS/Main"), "#!/bin/sh\n");
    if (spec.macAppStore)
        writeFile(path + QStringLiteral("/Contents/_MASReceipt/receipt"));
    return path;
}

// A shell script standing in for a tool.
inline QString writeScript(const QString& path, const QByteArray& body)
{
    writeExecutable(path, "#!/bin/sh\n" + body + '\n');
    return path;
}

} // namespace tarnova::test

#include "installed/FileManager.h"

namespace tarnova::test {

// The system's file manager, except that the dates come from a table: a path
// in the table gives its dates, any other path gives none. File systems
// cannot be told a creation date, so the scans' date rules are shown this way.
class TableDatesFileManager : public FileManager {
public:
    explicit TableDatesFileManager(QString home = QDir::homePath()) : FileManager(std::move(home)) {}
    std::optional<FileDates> fileDates(const QString& path) const override
    {
        const auto found = dates.constFind(path);
        return found == dates.cend() ? std::nullopt : std::optional(*found);
    }
    std::optional<FileDates> fileDatesAt(int, const QString&, const QString& path) const override
    {
        return fileDates(path);
    }
    QHash<QString, FileDates> dates;
};

inline QDateTime utc(const char* isoDate)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(isoDate), Qt::ISODate);
    date.setTimeSpec(Qt::UTC);
    return date;
}

} // namespace tarnova::test
