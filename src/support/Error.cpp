/*
 * Turns errors into text and errno values into CocoaError codes; what() builds on
 * localizedDescription(), which prefers an error's own errorDescription() to the generic sentence.
 */
#include "Error.h"

#include "Localizable.h"

#include <cerrno>

namespace tarnova {

const char* Error::what() const noexcept
{
    try {
        // Kept in a member because the returned pointer must outlive this call; the next what() on
        // the same object replaces the text.
        whatStorage_ = (typeName() + QStringLiteral(": ") + localizedDescription(*this)).toUtf8();
        return whatStorage_.constData();
    } catch (...) {
        return "tarnova::Error";
    }
}

CocoaError CocoaError::fromErrno(int errnoValue, bool writing, const QString& detail)
{
    // EACCES becomes 513 when writing and 257 when reading, while ENOSPC becomes 640 either way.
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
        return CocoaError(fileWriteOutOfSpace, detail);
    case EACCES:
    case EPERM:
    case EROFS:
        return CocoaError(writing ? fileWriteNoPermission : fileReadNoPermission, detail);
    case ENOENT:
        return CocoaError(writing ? fileNoSuchFile : fileReadNoSuchFile, detail);
    default:
        return CocoaError(writing ? fileWriteUnknown : fileReadUnknown, detail);
    }
}

QString DecodingError::errorDescription() const
{
    return localized(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
}

QString localizedDescription(const Error& error)
{
    const QString own = error.errorDescription();
    if (!own.isEmpty())
        return own;
    return localized(QStringLiteral("The operation couldn't be completed. (%@ error %d.)"),
                     {error.domain(), error.code()});
}

} // namespace tarnova
