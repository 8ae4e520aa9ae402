/*
 * Turns the outcome of an update check into one localised sentence, with a separate wording for
 * each reason a check can fail.
 */
#include "SoftwareUpdater.h"

#include "support/Localizable.h"

namespace tarnova {
namespace {

QString failureText(const UpdateCheckFailed& failure)
{
    switch (failure.reason) {
    case UpdateCheckFailure::feedAddressNotAllowed:
        return localized(QStringLiteral("settings.updates.status.feedNotAllowed"));
    case UpdateCheckFailure::unreachable:
        return localized(QStringLiteral("settings.updates.status.unreachable"));
    case UpdateCheckFailure::httpStatus:
        return LocalizedStringResource::settingsUpdatesStatusHttpStatus(failure.httpStatus).toString();
    case UpdateCheckFailure::malformedFeed:
        return localized(QStringLiteral("settings.updates.status.malformed"));
    case UpdateCheckFailure::unknownCurrentVersion:
        return localized(QStringLiteral("settings.updates.status.unknownVersion"));
    }
    Q_UNREACHABLE();
}

} // namespace

QString statusText(const UpdateCheckOutcome& outcome)
{
    if (std::holds_alternative<UpToDate>(outcome))
        return localized(QStringLiteral("settings.updates.status.upToDate"));
    if (const auto* update = std::get_if<UpdateAvailable>(&outcome))
        return LocalizedStringResource::settingsUpdatesStatusAvailable(update->version).toString();
    if (std::holds_alternative<NoReleaseFeed>(outcome))
        return localized(QStringLiteral("settings.updates.status.noFeed"));
    // With the three other alternatives ruled out above, the outcome must be a failure here. A new
    // alternative in UpdateCheckOutcome needs its own branch before this line, otherwise std::get
    // throws std::bad_variant_access for it.
    return failureText(std::get<UpdateCheckFailed>(outcome));
}

} // namespace tarnova
