#pragma once

#include <QByteArray>
#include <QString>

namespace tarnova::bench {

// The peer the benches measure the program beside: a plain Qt Quick window
// that fetches the catalogue document from `base` + "/api/cask.json", parses
// it with QJsonDocument into a list of names shown in a ListView, then shows
// the icons of the first `icons` casks (`base` + "/icons/<token>.png") as
// Image items. Reports its figures with reportFigures, as times on the
// monotonic clock: "firstFrame", "catalogueFrame", and "resident" (MB) and
// "icons" once the icons are in; also "renderer". With `scrollAll`, the list
// is then scrolled through every name and "residentScrolled" (MB) follows.
// Returns the exit code.
int plainQuickProgramMain(char* program, const QString& base, int icons, bool scrollAll = false);

// An icon of its own colour, as a PNG.
QByteArray benchIconPNG(int index);

} // namespace tarnova::bench
