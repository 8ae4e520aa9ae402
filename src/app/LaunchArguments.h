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

// A change to the stored settings asked for on the command line:
// "--set-default KEY VALUE" stores VALUE as text under KEY, and
// "--remove-default KEY" removes what KEY holds. Either must come first.
struct DefaultsCommand {
    QString key;
    // None: remove the key.
    std::optional<QString> value;

    bool operator==(const DefaultsCommand&) const = default;
};

// What the command line asks of the settings: nothing (an ordinary start),
// a change, or a usage error (the option with a missing or empty key, or
// with other arguments after it).
struct DefaultsRequest {
    std::optional<DefaultsCommand> command;
    bool usageError = false;

    bool operator==(const DefaultsRequest&) const = default;
};
DefaultsRequest defaultsRequest(const QStringList& arguments);

// What an ordinary start's command line asks for, once askpass mode and the
// settings options are ruled out: the application, the usage ("--help",
// "-h"), the version ("--version"), or a usage error for an argument neither
// this program nor Qt takes. Qt's own options (such as "-platform xcb") and
// a stray "--askpass-cancel-marker" with its value are left to the
// application. The usage wins over the version when both are asked for.
struct LaunchRequest {
    enum class Kind { application, usage, version, usageError };
    Kind kind = Kind::application;
    // For a usage error: the first argument that was not understood.
    QString unexpectedArgument;

    bool operator==(const LaunchRequest&) const = default;
};
LaunchRequest launchRequest(const QStringList& arguments);

// How the program is started, for "--help" and for a usage error.
QString usage();

// The process's arguments as text, without a Qt application object.
QStringList commandLineArguments(int argc, const char* const* argv);

} // namespace tarnova
