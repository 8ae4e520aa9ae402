#pragma once

#include <QString>

#include <optional>

namespace tarnova {

class AskpassOutput;

// The button that ended the prompt. Closing the window counts as cancel.
enum class AskpassChoice { allow, cancel };

// Turns the prompt's answer into what `sudo` and the step that ran `brew`
// see: the password line on the output, or the cancel marker, and the exit
// status.
class AskpassController {
public:
    AskpassController(AskpassOutput& output, std::optional<QString> cancelMarkerPath);

    // Hands the answer on and wipes `password` and every copy made of it.
    // Returns the exit status: 0 when the password went out, 1 otherwise.
    int finish(AskpassChoice choice, QString& password);

private:
    AskpassOutput& output_;
    std::optional<QString> cancelMarkerPath_;
};

// Leaves an empty file at `path` (mode 0600), replacing whatever is there,
// through a new file moved into place; false when that failed.
bool writeEmptyCancelMarker(const QString& path);

} // namespace tarnova
