#include "AskpassController.h"

#include "AskpassOutput.h"
#include "SecretWiping.h"

#include <QFile>
#include <QStringEncoder>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

namespace {

// The password as UTF-8 with one line feed, built in a buffer sized up front
// so that no reallocation leaves an unwiped copy behind.
QByteArray passwordLine(const QString& password)
{
    // A UTF-16 unit never takes more than three UTF-8 bytes.
    QByteArray line(password.size() * 3 + 1, Qt::Uninitialized);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char* end = encoder.appendToBuffer(line.data(), password);
    *end++ = '\n';
    line.truncate(end - line.constData());
    return line;
}

} // namespace

AskpassController::AskpassController(AskpassOutput& output, std::optional<QString> cancelMarkerPath)
    : output_(output), cancelMarkerPath_(std::move(cancelMarkerPath))
{
}

int AskpassController::finish(AskpassChoice choice, QString& password)
{
    if (choice == AskpassChoice::allow && !password.isEmpty()) {
        QByteArray line = passwordLine(password);
        wipeSecret(password);
        const bool written = output_.write(line);
        wipeSecret(line);
        // sudo got nothing it could use; the marker would wrongly say that
        // the user declined.
        return written ? 0 : 1;
    }
    wipeSecret(password);
    if (cancelMarkerPath_)
        writeEmptyCancelMarker(*cancelMarkerPath_);
    return 1;
}

bool writeEmptyCancelMarker(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty())
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // Created exclusively beside the target, so that the move below stays
    // on one file system and nobody else's file is ever written to.
    QByteArray temporary = folder + "/.tarnova-marker-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool private_ = ::fchmod(fd, 0600) == 0;
    if (::close(fd) != 0 || !private_) {
        ::unlink(temporary.constData());
        return false;
    }
    // rename replaces a file or a link at the target without following it.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace tarnova
