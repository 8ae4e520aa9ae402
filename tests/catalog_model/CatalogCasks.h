#pragma once

// Catalogue entries for the catalogue view model's tests.

#include "../installed/CaskBuilders.h"

#include <QStringList>

namespace tarnova::test {

// A cask with what the projections read: token, display name, description, homepage.
inline Cask catalogCask(const QString& token, const QString& name = {}, const std::optional<QString>& desc = {})
{
    Cask made = cask(token, name.isEmpty() ? QStringList() : QStringList{name}, std::nullopt);
    made.desc = desc;
    made.homepage = QStringLiteral("https://example.com/") + token;
    return made;
}

inline QStringList tokensOf(const QList<Cask>& casks)
{
    QStringList tokens;
    for (const Cask& each : casks)
        tokens.append(each.token);
    return tokens;
}

} // namespace tarnova::test
