#pragma once

#include <QString>
#include <optional>

namespace tarnova {

// The hero card's line of facts: "12K pours · v1.4.2 · Developer Tools";
// the install count and the category only when known, the version always
// ("latest" as it stands, a number after a "v").
QString heroCardMetaLine(const std::optional<QString>& downloads, const QString& normalizedVersion,
                         const std::optional<QString>& categoryName);

} // namespace tarnova
