#include "BrewfileFiles.h"

#include "BrewfileFormat.h"
#include "BrewfileImportSheet.h"

#include "homebrew/HomebrewToken.h"
#include "support/FileReplacement.h"
#include "support/Localizable.h"
#include "support/SystemWording.h"
#include "support/UniqueFileDescriptor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

namespace {

// Names left out of an export are listed only while the line stays short.
constexpr qsizetype listedLeftOutLimit = 5;
constexpr qsizetype listedNameLength = 40;
constexpr qsizetype shownAddressLength = 80;
constexpr qsizetype shownPathLength = 200;

// Reads up to `limit` bytes; nothing when a read fails.
std::optional<QByteArray> readUpTo(int fd, qint64 limit)
{
    QByteArray bytes;
    bytes.resize(limit);
    qint64 filled = 0;
    while (filled < limit) {
        const ssize_t count = ::read(fd, bytes.data() + filled, size_t(limit - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

QString quotedForNote(const QString& text, qsizetype length)
{
    return u'\u201C' + shownInNote(text, length) + u'\u201D';
}

// A path as a note shows it: from "~", on one line, of a bounded length.
QString shownPath(const QString& path, const QString& homePath)
{
    return shownInNote(abbreviatingWithTildeInPath(path, homePath), shownPathLength);
}

BrewfileNote failureNote(const QString& key, const QString& path, const QString& homePath)
{
    return {localized(key, {shownPath(path, homePath)}), true};
}

} // namespace

BrewfileNote brewfileWriteFailureNote(const FileReplacementFailure& failure, const QString& path,
                                      const QString& homePath)
{
    if (failure.isDiskFull())
        return {localized(QStringLiteral("shelfSetup.brewfile.export.diskFull")), true};
    if (failure.isMountedFile())
        return failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.export.mountedFile"), path, homePath);
    // Named where the write stopped, which for a link may be far from the
    // folder chosen.
    if (failure.isNotWritable() && failure.step == FileReplacementFailure::Step::create)
        return failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.export.folderNotWritable"), failure.folder, homePath);
    if (failure.isNotWritable())
        return failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.export.fileNotWritable"), path, homePath);
    return {localized(QStringLiteral("shelfSetup.brewfile.export.failed")), true};
}

QString shownInNote(const QString& text, qsizetype length)
{
    QString shown = text.left(length);
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    QString visible;
    visible.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c == u'\r' && i + 1 < shown.size() && shown.at(i + 1) == u'\n')
            continue;
        if (c == u'\n' || c == u'\r' || c == u'\u0085' || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            visible += u'\u23CE';
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            visible += QChar::ReplacementCharacter;
        else
            visible += c;
    }
    if (shown.size() < text.size())
        visible += u'\u2026';
    return visible;
}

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

BrewfileTextReading readBrewfileText(const QString& path)
{
    // Without O_NONBLOCK, opening a pipe waits for a writer; O_NOCTTY keeps
    // a terminal from becoming this process's own.
    const QByteArray name = QFile::encodeName(path);
    UniqueFileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid()) {
        // A socket never opens, yet it is no more a file than a pipe.
        if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return BrewfileReadFailure::notRegularFile;
        return BrewfileReadFailure::unreadable;
    }
    if (::fstat(fd.get(), &status) != 0)
        return BrewfileReadFailure::unreadable;
    if (!S_ISREG(status.st_mode))
        return BrewfileReadFailure::notRegularFile;
    if (status.st_size > maximumBrewfileSize)
        return BrewfileReadFailure::tooLarge;
    // One byte past the limit tells a file that grew since its size was read.
    const std::optional<QByteArray> bytes = readUpTo(fd.get(), maximumBrewfileSize + 1);
    if (!bytes)
        return BrewfileReadFailure::unreadable;
    if (bytes->size() > maximumBrewfileSize)
        return BrewfileReadFailure::tooLarge;
    // Stateless, so that a sequence cut off at the end counts as invalid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return BrewfileReadFailure::notUtf8;
    return text;
}

std::optional<FileReplacementFailure> writeBrewfileText(const QString& path, const QString& text)
{
    return replaceFile(path, text.toUtf8());
}

BrewfileExportPlace brewfileExportPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return BrewfileExportPlace::nothing;
    // A link to nothing names the file that the write would create there.
    if (S_ISLNK(status.st_mode) && ::stat(name.constData(), &status) != 0)
        return BrewfileExportPlace::file;
    return S_ISREG(status.st_mode) ? BrewfileExportPlace::file : BrewfileExportPlace::notAFile;
}

std::variant<QString, BrewfileNote> brewfileExportPath(const QUrl& chosen)
{
    std::optional<QString> path;
    if (chosen.isLocalFile() && chosen.host().isEmpty()) {
        path = chosen.toLocalFile();
    } else if (chosen.scheme().isEmpty() && chosen.host().isEmpty()) {
        // A typed "#" or "?" parted the bare path into a fragment or a query.
        QString typed = chosen.path(QUrl::FullyDecoded);
        if (chosen.hasQuery())
            typed += u'?' + chosen.query(QUrl::FullyDecoded);
        if (chosen.hasFragment())
            typed += u'#' + chosen.fragment(QUrl::FullyDecoded);
        path = typed;
    }
    // A NUL would cut the name short on its way to the system.
    if (path && QDir::isAbsolutePath(*path) && !path->contains(QChar(0)))
        return *path;
    return BrewfileNote{localized(forThisSystem(MACOS_TEXT("shelfSetup.brewfile.export.notLocal"),
                                                LOCALIZABLE_TEXT("shelfSetup.brewfile.export.notLocal.linux")),
                                  {quotedForNote(chosen.toDisplayString(), shownAddressLength)}),
                        true};
}

BrewfileExportOutcome exportBrewfile(const QString& path, const QStringList& tokens, const QString& homePath)
{
    // The write renames its new file over whatever the path names, so a pipe
    // or a device node must be turned away before.
    if (brewfileExportPlace(path) == BrewfileExportPlace::notAFile)
        return {failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.export.notAFile"), path, homePath), {}};

    // A token from the catalogue is outside input: with a quote or a line
    // break it would end its line and add one that `brew bundle` runs.
    QStringList written;
    QStringList leftOut;
    for (const QString& token : tokens)
        (isHomebrewTokenForm(token) ? written : leftOut).append(token);

    if (const std::optional<FileReplacementFailure> failure = writeBrewfileText(path, makeBrewfileText(written)))
        return {brewfileWriteFailureNote(*failure, path, homePath), {}};
    return {{LocalizedStringResource::shelfSetupBrewfileExportSaved(shownPath(path, homePath), written.size())
                 .toString(),
             false},
            leftOut};
}

QString brewfileLeftOutText(const QStringList& leftOutTokens)
{
    if (leftOutTokens.isEmpty())
        return {};
    const qint64 count = leftOutTokens.size();
    if (count > listedLeftOutLimit)
        return localized(QStringLiteral("shelfSetup.brewfile.export.leftOutMany"), {count});
    QStringList names;
    for (const QString& token : leftOutTokens)
        names.append(quotedForNote(token, listedNameLength));
    const QString listed = names.join(QStringLiteral(", "));
    return localized(QStringLiteral("shelfSetup.brewfile.export.leftOut"), {count, listed});
}

BrewfileImportReading readBrewfileForImport(const QString& path, const QString& homePath)
{
    const BrewfileTextReading reading = readBrewfileText(path);
    if (const auto* failure = std::get_if<BrewfileReadFailure>(&reading)) {
        switch (*failure) {
        case BrewfileReadFailure::unreadable:
            return {{}, {}, failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.import.unreadable"), path, homePath)};
        case BrewfileReadFailure::notRegularFile:
            return {{}, {}, failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.import.notAFile"), path, homePath)};
        case BrewfileReadFailure::tooLarge:
            return {{}, {}, failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.import.tooLarge"), path, homePath)};
        case BrewfileReadFailure::notUtf8:
            return {{}, {}, failureNote(LOCALIZABLE_TEXT("shelfSetup.brewfile.import.notUtf8"), path, homePath)};
        }
    }
    const QString& text = std::get<QString>(reading);
    const QStringList tokens = parseBrewfileCaskTokens(text);
    const QStringList skipped = parseBrewfileSkippedLines(text);
    if (tokens.isEmpty()) {
        QString note = localized(QStringLiteral("shelfSetup.brewfile.import.empty"));
        if (!skipped.isEmpty())
            note += u' ' + brewfileSkippedLinesText(skipped);
        return {{}, {}, BrewfileNote{note, true}, {}};
    }
    return {shownPath(path, homePath), tokens, std::nullopt, skipped};
}

} // namespace tarnova
