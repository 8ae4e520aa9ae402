#include "HomebrewFailure.h"

// Placeholder bodies; the classifier and messages replace them.
namespace tarnova {

HomebrewCommandFailure HomebrewCommandFailure::classify(const QStringList& arguments, qint32 exitCode,
                                                        const QString& output, std::optional<bool>,
                                                        std::optional<bool>)
{
    return {arguments, exitCode, output, HomebrewFailureKind::unknown};
}

std::optional<QStringList> HomebrewCommandFailure::fingerprintPrefix() const { return std::nullopt; }
std::optional<QString> HomebrewCommandFailure::caskToken() const { return std::nullopt; }
QString HomebrewCommandFailure::fingerprint() const { return {}; }
QString HomebrewCommandFailure::redactedDiagnostic(const QString& d, const std::optional<QString>&) { return d; }
QString HomebrewCommandFailure::diagnosticBucket(const QString&, const std::optional<QString>&) { return QStringLiteral("0"); }

const HomebrewCommandFailure* LocalHomebrewError::commandFailure() const
{
    const auto* failed = std::get_if<BrewCommandFailed>(&value_);
    return failed ? &failed->failure : nullptr;
}

HomebrewFailureKind LocalHomebrewError::failureKind() const { return HomebrewFailureKind::unknown; }
QString LocalHomebrewError::errorDescription() const { return {}; }
QString LocalHomebrewError::caskConflictMessage(const QString& a, const QString& b) { return a + b + b; }

} // namespace tarnova
