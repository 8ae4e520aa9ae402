/*
 * Turns lists of command-line arguments into requests and compares them with the expected ones: an
 * askpass prompt, a change to one setting, or the kind of start. Each _data slot fills a table of
 * argument lists and results, and Qt Test runs the slot of the same name once per row, which makes
 * a single call and compares. The lists are passed to the functions directly, program path
 * included, so no process is started and no state passes from row to row.
 */
#include "app/LaunchArguments.h"

#include <QtTest>

using namespace tarnova;

namespace tarnova {

// QCOMPARE calls this to print both sides when askpass requests differ. It has to stand in this
// namespace, since argument-dependent lookup finds it through AskpassRequest. Qt Test frees the
// returned text with delete[], so it must come from qstrdup.
char* toString(const std::optional<AskpassRequest>& request)
{
    if (!request)
        return qstrdup("ordinary start");
    // The quotes keep an empty value, printed as "", apart from an absent one, printed as none.
    const auto text = [](const std::optional<QString>& value) {
        return value ? u'"' + *value + u'"' : QStringLiteral("none");
    };
    // Both values go into one arg() call, so a name that itself holds %2 is not replaced again.
    // qstrdup copies the text before the temporary behind qPrintable goes away.
    return qstrdup(qPrintable(QStringLiteral("askpass, name %1, marker %2")
                                  .arg(text(request->caskName), text(request->cancelMarkerPath))));
}

} // namespace tarnova

// Lets these types be used as columns in addColumn and QFETCH. The macro must stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<AskpassRequest>)
Q_DECLARE_METATYPE(DefaultsRequest)
Q_DECLARE_METATYPE(LaunchRequest)

class tst_LaunchArguments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void askpassRequestFromArguments_data();
    void askpassRequestFromArguments();
    void argumentsAreReadAsUtf8();
    void settingsChangesFromArguments_data();
    void settingsChangesFromArguments();
    void launchRequestFromArguments_data();
    void launchRequestFromArguments();
};

// An option is matched as a whole argument with its exact case, and its value is the argument
// after it.
void tst_LaunchArguments::askpassRequestFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<AskpassRequest>>("expected");

    const QString tarnova = QStringLiteral("/opt/Tarnova/tarnova");
    const QString marker = QStringLiteral("/home/u/.local/share/Tarnova/askpass-1.sh.cancelled");
    // An empty optional means that the arguments ask for no askpass prompt at all, unlike a
    // request whose two parts are both absent.
    const std::optional<AskpassRequest> ordinary;
    const auto request = [](std::optional<QString> name, std::optional<QString> markerPath) {
        return std::optional<AskpassRequest>(AskpassRequest{std::move(name), std::move(markerPath)});
    };

    QTest::newRow("no arguments") << QStringList{tarnova} << ordinary;
    QTest::newRow("Qt options") << QStringList{tarnova, "-platform", "xcb"} << ordinary;
    // The marker option alone does not make a request; --askpass has to be there too.
    QTest::newRow("stray marker option") << QStringList{tarnova, "--askpass-cancel-marker", marker} << ordinary;
    QTest::newRow("other case") << QStringList{tarnova, "--Askpass", "keka"} << ordinary;
    QTest::newRow("appended value") << QStringList{tarnova, "--askpass=keka"} << ordinary;

    QTest::newRow("as the script runs it")
        << QStringList{tarnova, "--askpass", "keka", "--askpass-cancel-marker", marker} << request("keka", marker);
    QTest::newRow("askpass last") << QStringList{tarnova, "--askpass"} << request(std::nullopt, std::nullopt);
    // The marker is looked for in the whole list, so it is found before --askpass as well as after
    // it.
    QTest::newRow("askpass last, marker before")
        << QStringList{tarnova, "--askpass-cancel-marker", marker, "--askpass"} << request(std::nullopt, marker);
    // Whatever follows --askpass is the name, even an option. The same argument still counts as
    // the marker option, so here it serves twice: as the name, and to introduce the path after it.
    QTest::newRow("marker option as the name")
        << QStringList{tarnova, "--askpass", "--askpass-cancel-marker", marker}
        << request("--askpass-cancel-marker", marker);
    // An argument that is there but empty gives a present, empty name, not an absent one.
    QTest::newRow("empty name") << QStringList{tarnova, "--askpass", "", "--askpass-cancel-marker", marker}
                                << request(QString(""), marker);
    QTest::newRow("name beginning with two hyphens") << QStringList{tarnova, "--askpass", "--verbose"}
                                                     << request("--verbose", std::nullopt);
    QTest::newRow("name that Qt would take as an option")
        << QStringList{tarnova, "--askpass", "-platform", "--askpass-cancel-marker", marker}
        << request("-platform", marker);
    // The first occurrence wins, for --askpass here and for the marker option in the next row.
    QTest::newRow("askpass twice") << QStringList{tarnova, "--askpass", "first", "--askpass", "second"}
                                   << request("first", std::nullopt);
    QTest::newRow("marker twice")
        << QStringList{tarnova, "--askpass", "keka", "--askpass-cancel-marker", "/a", "--askpass-cancel-marker", "/b"}
        << request("keka", "/a");
    // With nothing after it, the marker option gives the same result as no marker option.
    QTest::newRow("marker option last") << QStringList{tarnova, "--askpass", "keka", "--askpass-cancel-marker"}
                                        << request("keka", std::nullopt);
    QTest::newRow("empty marker path") << QStringList{tarnova, "--askpass", "keka", "--askpass-cancel-marker", ""}
                                       << request("keka", QString(""));
    // The search begins at index 0, so a list without a program path gives a request too.
    QTest::newRow("program path compared too") << QStringList{"--askpass", "keka"} << request("keka", std::nullopt);
}

void tst_LaunchArguments::askpassRequestFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<AskpassRequest>, expected);

    QCOMPARE(askpassRequest(arguments), expected);
}

void tst_LaunchArguments::argumentsAreReadAsUtf8()
{
    // The bytes C3 A9 are the UTF-8 form of é, so five bytes must become the four characters of
    // the expected word. The array has no closing null pointer; the count of 3 passed below is its
    // bound.
    const char* argv[] = {"tarnova", "--askpass", "caf\xc3\xa9"};
    QCOMPARE(commandLineArguments(3, argv),
             (QStringList{QStringLiteral("tarnova"), QStringLiteral("--askpass"), QStringLiteral(u"café")}));
}

void tst_LaunchArguments::settingsChangesFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<DefaultsRequest>("expected");

    const QString tarnova = QStringLiteral("tarnova");
    const QString key = QStringLiteral("homebrewAPIBaseURL");
    const QString mirror = QStringLiteral("https://mirror.example.org");
    // Holds neither a command nor the usage flag, so the program starts as usual.
    const DefaultsRequest ordinary;
    // No command but the flag set: a settings option came first, and what follows does not fit it.
    const DefaultsRequest usage{std::nullopt, true};

    QTest::newRow("ordinary start") << QStringList{tarnova} << ordinary;
    QTest::newRow("Qt options") << QStringList{tarnova, "-platform", "xcb"} << ordinary;
    // A settings option counts only directly after the program path. launchRequest answers the
    // same kind of list with a usage error, as its "settings option not first" row shows.
    QTest::newRow("not first") << QStringList{tarnova, "-platform", "xcb", "--set-default", key, mirror} << ordinary;
    QTest::newRow("set") << QStringList{tarnova, "--set-default", key, mirror}
                         << DefaultsRequest{DefaultsCommand{key, mirror}, false};
    // An empty value is still a value to set. Removal is told by the absent value in the next row,
    // so the two must not be merged.
    QTest::newRow("set an empty value") << QStringList{tarnova, "--set-default", key, ""}
                                        << DefaultsRequest{DefaultsCommand{key, QString("")}, false};
    QTest::newRow("remove") << QStringList{tarnova, "--remove-default", key}
                            << DefaultsRequest{DefaultsCommand{key, std::nullopt}, false};
    // Setting takes exactly four items, program path included, and removing exactly three. One
    // fewer or one more gives usage, with no part of the command kept.
    QTest::newRow("set without a value") << QStringList{tarnova, "--set-default", key} << usage;
    QTest::newRow("set with more") << QStringList{tarnova, "--set-default", key, mirror, "-platform"} << usage;
    // The number of items is right here; the empty key alone makes it a usage case.
    QTest::newRow("empty key") << QStringList{tarnova, "--set-default", "", mirror} << usage;
    QTest::newRow("remove without a key") << QStringList{tarnova, "--remove-default"} << usage;
    QTest::newRow("remove with more") << QStringList{tarnova, "--remove-default", key, mirror} << usage;
}

void tst_LaunchArguments::settingsChangesFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(DefaultsRequest, expected);

    QCOMPARE(defaultsRequest(arguments), expected);
}

// Options of Qt are passed over with their values, and the first argument that nothing accounts
// for is reported by its own text.
void tst_LaunchArguments::launchRequestFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LaunchRequest>("expected");

    const QString tarnova = QStringLiteral("tarnova");
    const LaunchRequest application;
    const LaunchRequest usage{LaunchRequest::Kind::usage, {}};
    const LaunchRequest version{LaunchRequest::Kind::version, {}};
    const auto unexpected = [](const QString& argument) {
        return LaunchRequest{LaunchRequest::Kind::usageError, argument};
    };

    QTest::newRow("no arguments") << QStringList{tarnova} << application;
    QTest::newRow("--help") << QStringList{tarnova, "--help"} << usage;
    QTest::newRow("-h") << QStringList{tarnova, "-h"} << usage;
    QTest::newRow("--version") << QStringList{tarnova, "--version"} << version;
    // Help wins although the version option comes first, so the reading cannot stop at --version.
    QTest::newRow("usage wins over the version") << QStringList{tarnova, "--version", "--help"} << usage;
    QTest::newRow("after Qt options") << QStringList{tarnova, "-platform", "xcb", "--version"} << version;
    QTest::newRow("unknown option") << QStringList{tarnova, "--verbose"} << unexpected("--verbose");
    QTest::newRow("-?") << QStringList{tarnova, "-?"} << unexpected("-?");
    QTest::newRow("other case") << QStringList{tarnova, "--Help"} << unexpected("--Help");
    // An unknown argument wins over a help option that comes after it.
    QTest::newRow("unknown before help") << QStringList{tarnova, "--verbose", "--help"} << unexpected("--verbose");
    QTest::newRow("stray word") << QStringList{tarnova, "firefox"} << unexpected("firefox");
    QTest::newRow("settings option not first")
        << QStringList{tarnova, "-platform", "xcb", "--set-default", "k", "v"} << unexpected("--set-default");

    QTest::newRow("Qt option with its value") << QStringList{tarnova, "-platform", "xcb"} << application;
    // Qt takes its options with one hyphen or two, so both spellings have to be passed over.
    QTest::newRow("Qt option, two hyphens") << QStringList{tarnova, "--platform", "offscreen"} << application;
    // The argument after -qwindowtitle is its value. Were it not skipped along with the option,
    // --help would give usage here.
    QTest::newRow("Qt option's value looks like an option")
        << QStringList{tarnova, "-qwindowtitle", "--help"} << application;
    QTest::newRow("Qt flag") << QStringList{tarnova, "-reverse"} << application;
    QTest::newRow("Qt option joined to its value") << QStringList{tarnova, "-style=Fusion"} << application;
    QTest::newRow("session restore") << QStringList{tarnova, "-session", "10d2e3"} << application;
    // A Qt option that needs a value and comes last is itself the unexpected argument; the joined
    // form with nothing after the equals sign is treated alike.
    QTest::newRow("Qt option without its value") << QStringList{tarnova, "-platform"} << unexpected("-platform");
    QTest::newRow("joined Qt option without a value") << QStringList{tarnova, "-style="} << unexpected("-style=");
    // The marker option and its path are passed over as a pair, which agrees with the askpass
    // table, where the option alone is an ordinary start.
    QTest::newRow("stray marker option")
        << QStringList{tarnova, "--askpass-cancel-marker", "/tmp/askpass.cancelled"} << application;
}

void tst_LaunchArguments::launchRequestFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(LaunchRequest, expected);

    const LaunchRequest request = launchRequest(arguments);
    // As integers, the two kinds are printed as numbers when they differ.
    QCOMPARE(int(request.kind), int(expected.kind));
    QCOMPARE(request.unexpectedArgument, expected.unexpectedArgument);
}

// A core application is enough, so this test needs no display.
QTEST_GUILESS_MAIN(tst_LaunchArguments)
#include "tst_LaunchArguments.moc"
