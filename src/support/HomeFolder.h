#pragma once

#include <QString>

namespace tarnova {

// The text with every path inside the home folder written from "~", as in
// "~/Brewfile", so that it no longer names the user. A home folder of "/"
// or none leaves the text as it is.
QString abbreviatingHomeFolder(const QString& text, const QString& home);
// The same with the user's own home folder.
QString abbreviatingHomeFolder(const QString& text);

} // namespace tarnova
