#include "BrewfileFiles.h"

#include "BrewfileFormat.h"

#include "support/Localizable.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tarnova {

QString abbreviatingWithTildeInPath(const QString& path, const QString& homePath)
{
    QString home = homePath;
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    if (home.isEmpty() || home == u"/")
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home) && path.at(home.size()) == u'/')
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

std::optional<QString> readBrewfileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit tells a file that is too large, whatever its
    // reported size (special files report none).
    const QByteArray bytes = file.read(maximumBrewfileSize + 1);
    if (bytes.size() > maximumBrewfileSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless, so that a sequence cut off at the end counts as invalid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool writeBrewfileText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

BrewfileNote exportBrewfile(const QString& path, const QStringList& tokens, const QString& homePath)
{
    if (!writeBrewfileText(path, makeBrewfileText(tokens)))
        return {localized(QStringLiteral("shelfSetup.brewfile.export.failed")), true};
    return {LocalizedStringResource::shelfSetupBrewfileExportSaved(abbreviatingWithTildeInPath(path, homePath),
                                                                   tokens.size())
                .toString(),
            false};
}

BrewfileImportReading readBrewfileForImport(const QString& path, const QString& homePath)
{
    const QStringList tokens = parseBrewfileCaskTokens(readBrewfileText(path).value_or(QString()));
    if (tokens.isEmpty())
        return {{}, {}, BrewfileNote{localized(QStringLiteral("shelfSetup.brewfile.import.empty")), true}};
    return {abbreviatingWithTildeInPath(path, homePath), tokens, std::nullopt};
}

} // namespace tarnova
