#include "LaunchArguments.h"

namespace tarnova {

namespace {

// The argument right after the first one equal to `option`.
std::optional<QString> valueAfter(const QStringList& arguments, QLatin1StringView option)
{
    const qsizetype index = arguments.indexOf(option);
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

} // namespace

std::optional<AskpassRequest> askpassRequest(const QStringList& arguments)
{
    const QLatin1StringView askpass("--askpass");
    if (!arguments.contains(askpass))
        return std::nullopt;
    return AskpassRequest{valueAfter(arguments, askpass), valueAfter(arguments, QLatin1StringView("--askpass-cancel-marker"))};
}

DefaultsRequest defaultsRequest(const QStringList& arguments)
{
    const QString option = arguments.value(1);
    if (option == u"--set-default") {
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

QString defaultsUsage()
{
    return QStringLiteral("usage: tarnova --set-default KEY VALUE\n"
                          "       tarnova --remove-default KEY\n");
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
