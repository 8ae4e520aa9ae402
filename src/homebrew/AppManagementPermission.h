#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarnova {

// Whether the system lets this program change other applications' bundles,
// found out by trying: a hidden file created and removed inside an
// application's "Contents" folder, where a refusal with EPERM means no.
namespace AppManagementPermission {

enum class Status { granted, denied, unknown };

// Where a verdict comes from.
enum class Evidence { target, generic, unverified };
QString rawValue(Evidence evidence);
std::optional<Evidence> evidenceFromRaw(QStringView raw);

struct Assessment {
    Status status = Status::unknown;
    std::optional<Evidence> evidence;
    bool operator==(const Assessment&) const = default;
};

// What the probe looks at.
struct ProbeEnvironment {
    // The folder whose applications the generic probe tries.
    QString applicationsFolder = QStringLiteral("/Applications");
    // The extended attribute that marks an application as one the system tracks.
    QString provenanceAttribute = QStringLiteral("com.apple.provenance");
    // This program's own bundle name, never probed; empty when it has none.
    QString ownBundleName;

    static ProbeEnvironment system();
};

enum class ProbeOutcome { succeeded, refused, inconclusive };

// Owner-write when this user owns the path, else others-write; false when
// the path cannot be read. The group bit is never consulted.
bool isClassicallyWritable(const QString& path);

// The applications that carry the provenance attribute, in listing order.
QStringList provenanceCandidates(const ProbeEnvironment& environment);

ProbeOutcome probeTarget(const QString& applicationPath);

// Blocking file-system work: call it off the GUI thread.
Assessment assess(const std::optional<QString>& targetApplication,
                  const ProbeEnvironment& environment = ProbeEnvironment::system());

} // namespace AppManagementPermission

// The general App Management status that the settings window shows.
class AppManagementPermissionProviding {
public:
    virtual ~AppManagementPermissionProviding() = default;
    virtual QCoro::Task<AppManagementPermission::Status> currentStatus() = 0;
};

// Runs the generic assessment off the GUI thread. Where the system has no
// applications folder or no provenance attribute, the answer is unknown.
class SystemAppManagementPermissionProvider final : public AppManagementPermissionProviding {
public:
    explicit SystemAppManagementPermissionProvider(
        AppManagementPermission::ProbeEnvironment environment = AppManagementPermission::ProbeEnvironment::system());
    QCoro::Task<AppManagementPermission::Status> currentStatus() override;

private:
    AppManagementPermission::ProbeEnvironment environment_;
};

} // namespace tarnova
