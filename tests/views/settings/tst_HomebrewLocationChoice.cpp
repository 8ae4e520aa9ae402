/*
 * Checks the free functions that turn a stored or typed Homebrew path into a choice, a field text
 * or a usable prefix. Most are tables run against three fixed hosts, with the expected result
 * beside the input. The mapping from prefix to choice looks at the text and the host alone;
 * validation also needs files, so validatedPrefix() builds a temporary tree and has a file manager
 * treat it as the root of the file system.
 */
#include "views/settings/HomebrewLocationChoice.h"

#include "installed/FileManager.h"
#include "installed/HomebrewLocator.h"

#include "FileTree.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using namespace Qt::StringLiterals;

// These types appear as columns in the tables below. The optional keeps "nothing stored" apart
// from an empty string.
Q_DECLARE_METATYPE(tarnova::HomebrewHost)
Q_DECLARE_METATYPE(tarnova::HomebrewLocationChoice)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The hosts carry fixed home directories, so expected paths such as /home/ada/.linuxbrew do not
// depend on who runs the test.
const HomebrewHost appleSilicon{HomebrewHost::System::macOS, true, QStringLiteral("arm64"),
                                QStringLiteral("/Users/ada")};
const HomebrewHost intelMac{HomebrewHost::System::macOS, false, QStringLiteral("x86_64"),
                            QStringLiteral("/Users/ada")};
const HomebrewHost linuxPC{HomebrewHost::System::linux, false, QStringLiteral("x86_64"), QStringLiteral("/home/ada")};

// Answers for absolute paths as if the temporary tree were the root of the
// file system, so the standard locations can exist in a test.
class RootedFileManager final : public FileManager {
public:
    explicit RootedFileManager(QString root) : root_(std::move(root)) {}
    // Puts the root in front by plain joining, so a path must start with a slash: root "/tmp/x"
    // and "/usr/local/bin/brew" give "/tmp/x/usr/local/bin/brew". Other FileManager queries are
    // not redirected.
    bool isExecutableFile(const QString& path) const override { return FileManager::isExecutableFile(root_ + path); }

private:
    QString root_;
};

// With executable false the file exists and can be read but lacks the execute bit, which separates
// "not executable" from "missing".
void writeExecutable(const QString& path, bool executable = true)
{
    test::writeFile(path, "#!/bin/sh\n");
    // Sets the whole permission set rather than adding a bit, so the result does not depend on the
    // umask.
    QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class tst_HomebrewLocationChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choicesOfEachHost();
    void storedPrefix_data();
    void storedPrefix();
    void customPathField_data();
    void customPathField();
    void trimming_data();
    void trimming();
    void validatedPrefix_data();
    void validatedPrefix();
};

void tst_HomebrewLocationChoice::choicesOfEachHost()
{
    using C = HomebrewLocationChoice;
    // The lists are compared in order, so the order of the choices is part of what is checked.
    QCOMPARE(homebrewLocationChoices(appleSilicon), (QList<C>{C::appleSilicon, C::intel, C::custom}));
    QCOMPARE(homebrewLocationChoices(linuxPC), (QList<C>{C::linuxShared, C::linuxHome, C::custom}));
    QCOMPARE(defaultHomebrewLocationChoice(appleSilicon), C::appleSilicon);
    QCOMPARE(defaultHomebrewLocationChoice(intelMac), C::intel);
    QCOMPARE(defaultHomebrewLocationChoice(linuxPC), C::linuxShared);

    QCOMPARE(standardBrewPath(C::appleSilicon, appleSilicon), QStringLiteral("/opt/homebrew/bin/brew"));
    // The path follows the choice, not the architecture: the Intel location has its path on an
    // Apple silicon host too.
    QCOMPARE(standardBrewPath(C::intel, appleSilicon), QStringLiteral("/usr/local/bin/brew"));
    QCOMPARE(standardBrewPath(C::linuxShared, linuxPC), QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"));
    // This location is built from the host's home directory, here /home/ada.
    QCOMPARE(standardBrewPath(C::linuxHome, linuxPC), QStringLiteral("/home/ada/.linuxbrew/bin/brew"));
    // Custom has no standard path, so callers must handle an empty optional.
    QCOMPARE(standardBrewPath(C::custom, linuxPC), std::nullopt);

    QCOMPARE(title(C::appleSilicon), QStringLiteral("Apple Silicon Mac"));
    QCOMPARE(title(C::custom), QStringLiteral("Custom brew path"));
    QCOMPARE(architectureText(appleSilicon), QStringLiteral("Apple Silicon"));
    QCOMPARE(architectureText(intelMac), QStringLiteral("Intel"));
    QCOMPARE(architectureText(linuxPC), QStringLiteral("x86_64"));

    // Each choice must survive the way to its raw value and back, or a choice saved that way would
    // be lost.
    for (C choice : {C::appleSilicon, C::intel, C::linuxShared, C::linuxHome, C::custom})
        QCOMPARE(homebrewLocationChoiceFromRaw(rawValue(choice)), choice);
    // Raw values are matched exactly; unknown text gives no choice rather than a default.
    QCOMPARE(homebrewLocationChoiceFromRaw(u"Intel"), std::nullopt);
}

void tst_HomebrewLocationChoice::storedPrefix_data()
{
    using C = HomebrewLocationChoice;
    QTest::addColumn<HomebrewHost>("host");
    QTest::addColumn<std::optional<QString>>("prefix");
    QTest::addColumn<C>("expected");
    QTest::newRow("none, Apple silicon") << appleSilicon << std::optional<QString>() << C::appleSilicon;
    QTest::newRow("none, Intel") << intelMac << std::optional<QString>() << C::intel;
    QTest::newRow("none, Linux") << linuxPC << std::optional<QString>() << C::linuxShared;
    // An empty prefix counts as nothing stored and falls back to the host's default.
    QTest::newRow("empty") << linuxPC << std::optional<QString>(u""_s) << C::linuxShared;
    // Paths are tidied before they are compared: this one and "/opt/homebrew/." both become
    // "/opt/homebrew", and "/usr/local/bin/.." becomes "/usr/local".
    QTest::newRow("trailing slash") << appleSilicon << std::optional(u"/opt/homebrew/"_s) << C::appleSilicon;
    QTest::newRow("slash and dot") << appleSilicon << std::optional(u"/opt/homebrew/."_s) << C::appleSilicon;
    // The stored path decides, even where it belongs to the other architecture. Whether it is
    // usable there is a matter for validatedHomebrewPrefix().
    QTest::newRow("Intel prefix on Apple silicon") << appleSilicon << std::optional(u"/usr/local"_s) << C::intel;
    QTest::newRow("dot-dot") << intelMac << std::optional(u"/usr/local/bin/.."_s) << C::intel;
    // The whole path must match; merely lying below a standard prefix makes it custom.
    QTest::newRow("inside a standard prefix") << appleSilicon << std::optional(u"/opt/homebrew/bin"_s) << C::custom;
    QTest::newRow("Linux shared") << linuxPC << std::optional(u"/home/linuxbrew/.linuxbrew/"_s) << C::linuxShared;
    QTest::newRow("Linux home") << linuxPC << std::optional(u"/home/ada/.linuxbrew"_s) << C::linuxHome;
    // Only the host's own home counts as the Linux home location, so the same folder under
    // /home/bob is custom.
    QTest::newRow("another user's home") << linuxPC << std::optional(u"/home/bob/.linuxbrew"_s) << C::custom;
    // Standard locations of the other system are treated as custom paths.
    QTest::newRow("Mac prefix on Linux") << linuxPC << std::optional(u"/opt/homebrew"_s) << C::custom;
    QTest::newRow("Linux prefix on a Mac") << intelMac << std::optional(u"/home/linuxbrew/.linuxbrew"_s) << C::custom;
}

void tst_HomebrewLocationChoice::storedPrefix()
{
    QFETCH(HomebrewHost, host);
    QFETCH(std::optional<QString>, prefix);
    QFETCH(HomebrewLocationChoice, expected);
    // No file manager is passed, so the answer does not say whether a brew exists there.
    QCOMPARE(homebrewLocationChoice(prefix, host), expected);
}

void tst_HomebrewLocationChoice::customPathField_data()
{
    using C = HomebrewLocationChoice;
    QTest::addColumn<HomebrewHost>("host");
    QTest::addColumn<C>("selection");
    QTest::addColumn<std::optional<QString>>("prefix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing stored") << appleSilicon << C::appleSilicon << std::optional<QString>()
                                    << "/opt/homebrew/bin/brew";
    // Whichever standard location is selected, the field offers the machine's own.
    QTest::newRow("Intel selected on Apple silicon")
        << appleSilicon << C::intel << std::optional(u"/usr/local"_s) << "/opt/homebrew/bin/brew";
    QTest::newRow("Linux home selected") << linuxPC << C::linuxHome << std::optional(u"/home/ada/.linuxbrew"_s)
                                         << "/home/linuxbrew/.linuxbrew/bin/brew";
    // Under custom the field shows the stored prefix with /bin/brew added.
    QTest::newRow("custom") << linuxPC << C::custom << std::optional(u"/srv/brew"_s) << "/srv/brew/bin/brew";
    // The slash at the end must not be doubled when /bin/brew is added.
    QTest::newRow("custom, trailing slash") << linuxPC << C::custom << std::optional(u"/srv/brew/"_s)
                                            << "/srv/brew/bin/brew";
}

void tst_HomebrewLocationChoice::customPathField()
{
    QFETCH(HomebrewHost, host);
    QFETCH(HomebrewLocationChoice, selection);
    QFETCH(std::optional<QString>, prefix);
    QFETCH(QString, expected);
    QCOMPARE(customPathFieldText(selection, prefix, host), expected);
}

void tst_HomebrewLocationChoice::trimming_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("clean") << "/opt/homebrew" << "/opt/homebrew";
    QTest::newRow("blanks and a line break") << "  /opt/homebrew/bin/brew\n" << "/opt/homebrew/bin/brew";
    QTest::newRow("tabs and CRLF") << "\t/srv/my brew\r\n" << "/srv/my brew";
    // Trimming covers Unicode white space, as pasted text may bring along, and not just ASCII
    // blanks.
    QTest::newRow("no-break space and line separator") << u"\u00a0/srv/brew\u2028"_s << "/srv/brew";
    // Just the two ends are trimmed: the double blank inside and the closing slash belong to the
    // path.
    QTest::newRow("inner blanks kept") << " /srv/a  b/ " << "/srv/a  b/";
    QTest::newRow("only blanks") << " \n\t " << "";
}

void tst_HomebrewLocationChoice::trimming()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(trimmedHomebrewPath(typed), expected);
}

void tst_HomebrewLocationChoice::validatedPrefix_data()
{
    QTest::addColumn<HomebrewHost>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<QString>>("expected");
    const auto none = std::optional<QString>();
    QTest::newRow("Apple silicon prefix") << appleSilicon << "/opt/homebrew" << std::optional(u"/opt/homebrew"_s);
    // Trimming and the step from the brew file to its prefix are part of validation, so callers
    // may pass raw text.
    QTest::newRow("its brew, padded") << appleSilicon << "  /opt/homebrew/bin/brew\n"
                                      << std::optional(u"/opt/homebrew"_s);
    // The brew exists in the tree, yet the host refuses the other architecture's standard prefix.
    // The Intel host does the same with /opt/homebrew below.
    QTest::newRow("Intel prefix on Apple silicon") << appleSilicon << "/usr/local" << none;
    QTest::newRow("Intel brew on Intel") << intelMac << "/usr/local/bin/brew" << std::optional(u"/usr/local"_s);
    QTest::newRow("Apple silicon prefix on Intel") << intelMac << "/opt/homebrew" << none;
    QTest::newRow("Linux shared prefix") << linuxPC << "/home/linuxbrew/.linuxbrew/bin/brew"
                                         << std::optional(u"/home/linuxbrew/.linuxbrew"_s);
    QTest::newRow("Linux home prefix") << linuxPC << "/home/ada/.linuxbrew/" << std::optional(u"/home/ada/.linuxbrew"_s);
    // This row and the next two name the folder, its bin folder and its brew file; the three must
    // give the same prefix, with the inner blank kept.
    QTest::newRow("custom folder") << linuxPC << "/srv/my brew" << std::optional(u"/srv/my brew"_s);
    QTest::newRow("its bin folder") << linuxPC << "/srv/my brew/bin" << std::optional(u"/srv/my brew"_s);
    QTest::newRow("its brew") << linuxPC << "/srv/my brew/bin/brew\n" << std::optional(u"/srv/my brew"_s);
    QTest::newRow("not executable") << linuxPC << "/srv/plain/bin/brew" << none;
    // /srv exists, but has no bin/brew directly inside it.
    QTest::newRow("no brew inside") << linuxPC << "/srv" << none;
    QTest::newRow("missing") << linuxPC << "/nowhere/bin/brew" << none;
    // Unlike in homebrewLocationChoice(), an empty path has no fallback here and is refused.
    QTest::newRow("empty") << linuxPC << "" << none;
    QTest::newRow("only blanks") << linuxPC << " \n " << none;
}

void tst_HomebrewLocationChoice::validatedPrefix()
{
    QFETCH(HomebrewHost, host);
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, expected);

    // Made anew for each row and removed with its contents at the end of the function.
    QTemporaryDir root;
    // The standard brews of the three hosts are present in each row, so a refused standard prefix
    // is refused because of the host and not because a file is missing.
    for (const char* brew : {"/opt/homebrew/bin/brew", "/usr/local/bin/brew", "/home/linuxbrew/.linuxbrew/bin/brew",
                             "/home/ada/.linuxbrew/bin/brew", "/srv/my brew/bin/brew"})
        writeExecutable(root.path() + QLatin1String(brew));
    writeExecutable(root.path() + QStringLiteral("/srv/plain/bin/brew"), false);

    const RootedFileManager files(root.path());
    // The host is passed in, so the rules for each system can be checked on whichever system runs
    // the test.
    QCOMPARE(validatedHomebrewPrefix(path, host, SystemHomebrewLocationResolver(), files), expected);
}

// Needs no display, as nothing here draws.
QTEST_GUILESS_MAIN(tst_HomebrewLocationChoice)
#include "tst_HomebrewLocationChoice.moc"
