#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnova {

// What an askpass request asks for: the cask to name in the prompt and the
// file to leave behind when the user declines.
struct AskpassRequest {
    // The argument right after the first "--askpass", used as it is.
    std::optional<QString> caskName;
    // The argument right after the first "--askpass-cancel-marker".
    std::optional<QString> cancelMarkerPath;

    bool operator==(const AskpassRequest&) const = default;
};

// The askpass request the command line makes, or nothing for the ordinary
// start. Every argument counts, the program's own path too. Pure, so it can
// run before any Qt application object reads the arguments.
std::optional<AskpassRequest> askpassRequest(const QStringList& arguments);

// The process's arguments as text, without a Qt application object.
QStringList commandLineArguments(int argc, const char* const* argv);

} // namespace tarnova
