#pragma once

#include <QString>

namespace tarnova {

// The reverse-DNS name the desktop knows the program by: its desktop entry,
// metainfo, icon and autostart entry are all named after it, and windows
// carry it so that the desktop can find their entry.
inline QString applicationId()
{
    return QStringLiteral("io.github.tarnova.Tarnova");
}

} // namespace tarnova
