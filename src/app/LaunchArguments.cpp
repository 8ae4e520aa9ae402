/*
 * Pure parsing that turns the argument list into one of three results: an askpass request, a
 * change to the settings, or an ordinary launch. launchRequest() does not know "--askpass",
 * "--set-default" or "--remove-default" and reports them as unexpected, so it has to be asked
 * after the other two have found nothing. Those reading by position count the program's own path
 * as index 0. A usage error comes back as a value, and the caller prints it and picks the exit
 * status.
 */
#include "LaunchArguments.h"

#include <algorithm>

namespace tarnova {

namespace {

// The argument right after the first one equal to `option`.
std::optional<QString> valueAfter(const QStringList& arguments, QLatin1StringView option)
{
    const qsizetype index = arguments.indexOf(option);
    // An option standing last has no value: for {"tarnova", "--askpass"} the index is 1, and 1 + 1
    // reaches the size 2.
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

// Qt's own options, which the application object takes from the command
// line: those followed by a value, those standing alone, and those joined to
// their value by "=". Qt reads each with one hyphen or two.
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"), QStringLiteral("title"),          QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),     QStringLiteral("session"),            QStringLiteral("display"),
    QStringLiteral("name"),     QStringLiteral("visual"),             QStringLiteral("style"),
    QStringLiteral("stylesheet")};
const QStringList qtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                             QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("testability")};
const QStringList qtJoinedOptions = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                     QStringLiteral("qmljsdebugger=")};

// How many values follow `argument` when it is one of Qt's options; nothing otherwise.
std::optional<qsizetype> qtOptionValueCount(const QString& argument)
{
    const qsizetype hyphens = argument.startsWith(QLatin1StringView("--")) ? 2 : 1;
    if (!argument.startsWith(u'-'))
        return std::nullopt;
    // "-platform" and "--platform" both become "platform"; a third hyphen would stay in the name
    // and match no list.
    const QString name = argument.mid(hyphens);
    if (qtOptionsWithValue.contains(name))
        return 1;
    if (qtFlags.contains(name) ||
        std::any_of(qtJoinedOptions.begin(), qtJoinedOptions.end(), [&](const QString& option) {
            // The joined value may not be empty: "style=fusion" is longer than "style=" and
            // counts, while a bare "-style=" is not taken as Qt's and ends as a usage error.
            return name.startsWith(option) && name.size() > option.size();
        }))
        return 0;
    return std::nullopt;
}

} // namespace

std::optional<AskpassRequest> askpassRequest(const QStringList& arguments)
{
    const QLatin1StringView askpass("--askpass");
    // The option's presence alone selects askpass mode; a missing cask name or marker path only
    // leaves that field empty.
    if (!arguments.contains(askpass))
        return std::nullopt;
    // The two values are looked up independently, so "--askpass --askpass-cancel-marker m" gives
    // the cask name "--askpass-cancel-marker" and the path "m".
    return AskpassRequest{valueAfter(arguments, askpass), valueAfter(arguments, QLatin1StringView("--askpass-cancel-marker"))};
}

DefaultsRequest defaultsRequest(const QStringList& arguments)
{
    // value() gives an empty string when there is no argument 1, where at() would be out of range;
    // that falls through to the empty request.
    const QString option = arguments.value(1);
    if (option == u"--set-default") {
        // The four entries are the program, the option, KEY and VALUE. Only KEY must be non-empty:
        // an empty VALUE is still a value to store, distinct from the absent one that means
        // removal.
        if (arguments.size() != 4 || arguments.at(2).isEmpty())
            return {std::nullopt, true};
        return {DefaultsCommand{arguments.at(2), arguments.at(3)}, false};
    }
    if (option == u"--remove-default") {
        if (arguments.size() != 3 || arguments.at(2).isEmpty())
            return {std::nullopt, true};
        return {DefaultsCommand{arguments.at(2), std::nullopt}, false};
    }
    return {};
}

LaunchRequest launchRequest(const QStringList& arguments)
{
    // These are noted rather than returned at once, so that the rest of the line is still checked:
    // "--help --bogus" is a usage error, and "--version --help" gives the usage.
    bool usageAsked = false;
    bool versionAsked = false;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == u"--help" || argument == u"-h") {
            usageAsked = true;
        } else if (argument == u"--version") {
            versionAsked = true;
        } else if (argument == u"--askpass-cancel-marker" && index + 1 < arguments.size()) {
            // Steps over the marker's value so that it is not judged as an argument. A marker
            // standing last fails the test above and is reported as unexpected.
            ++index;
        } else if (const std::optional<qsizetype> values = qtOptionValueCount(argument);
                   values && index + *values < arguments.size()) {
            // Skips the option's value: with "-platform xcb" at indexes 1 and 2 of 3 entries, 1 +
            // 1 < 3 holds and the loop goes on after "xcb". A "-platform" at the very end fails
            // that test and is itself the unexpected argument.
            index += *values;
        } else {
            return {LaunchRequest::Kind::usageError, argument};
        }
    }
    if (usageAsked)
        return {LaunchRequest::Kind::usage, {}};
    return {versionAsked ? LaunchRequest::Kind::version : LaunchRequest::Kind::application, {}};
}

QString usage()
{
    return QStringLiteral("usage: tarnova [-h | --help | --version]\n"
                          "       tarnova --set-default KEY VALUE\n"
                          "       tarnova --remove-default KEY\n"
                          "\n"
                          "Without options Tarnova opens its window; Qt's own options, such as\n"
                          "-platform, are passed on to it.\n"
                          "\n"
                          "  -h, --help                print this text and exit\n"
                          "  --version                 print the version and exit\n"
                          "  --set-default KEY VALUE   store VALUE as text under the setting KEY\n"
                          "  --remove-default KEY      remove the setting KEY\n");
}

QStringList commandLineArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace tarnova
