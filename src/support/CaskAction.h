#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace tarnova {

// The kinds of operation on a cask.
enum class CaskAction { opening, installing, adopting, updating, updatingHomebrew, uninstalling, repairing, queued };

// "Installing…": names the operation in progress views, looked up in the
// localisation table by its English wording, which always ends in U+2026.
QString progressLabel(CaskAction action);
// "installed" for a successful operation's event, nothing for actions without one.
std::optional<QString> pastTenseWord(CaskAction action);
// The "action" parameter of events ("install"); "open" and "updateHomebrew"
// are sent only with failures; queued has none.
std::optional<QString> actionWord(CaskAction action);

// Where an operation was started.
enum class CaskActionOrigin { individual, updateAll, repair };

QString rawValue(CaskActionOrigin origin);
std::optional<CaskActionOrigin> caskActionOriginFromRaw(QStringView raw);

inline size_t qHash(CaskAction action, size_t seed = 0) { return ::qHash(static_cast<int>(action), seed); }
inline size_t qHash(CaskActionOrigin origin, size_t seed = 0) { return ::qHash(static_cast<int>(origin), seed); }

} // namespace tarnova
