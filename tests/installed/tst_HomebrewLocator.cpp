/*
 * Checks how the locator settles on a Homebrew prefix, finds the Caskroom and the brew executable
 * below it, and tells which brew paths suit which processor. Most tests steer it through the
 * customBrewPrefix setting, some through HOMEBREW_PREFIX as well, and compare the result with
 * folders made in a temporary directory. Data rows are written before those folders exist, so they
 * name them as "prefix" and "bare", and FakeHomebrew turns the names into real paths inside the
 * test function. QtTest calls init() before each row, so a setting stored by one row does not
 * carry over into the next.
 */
#include "installed/HomebrewLocator.h"
#include "support/Platform.h"
#include "support/UserDefaults.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using tarnova::test::ScopedEnvironmentVariable;

namespace {

// Creates the parent folders too, so callers can name a nested path directly. A failure to open
// the file aborts the whole run: otherwise rows that expect nothing to be found would pass merely
// because their file was missing.
void writeFile(const QString& path, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Permissions are set explicitly because a newly created file has no execute permission, and
    // the tests turn on exactly that difference.
    file.setPermissions(permissions);
}

constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A Homebrew prefix in a temporary folder: "prefix" holds bin/brew and a
// Caskroom, "bare" holds nothing.
struct FakeHomebrew {
    // Must stay the first member: the initialisers of prefix and bare call dir.filePath(), and
    // members are initialised in the order of declaration. Its destructor removes the whole tree,
    // so paths taken from here are good only while this object lives.
    QTemporaryDir dir;
    QString prefix = dir.filePath(QStringLiteral("prefix"));
    QString bare = dir.filePath(QStringLiteral("bare"));

    FakeHomebrew()
    {
        writeFile(prefix + QStringLiteral("/bin/brew"), executable);
        QDir().mkpath(prefix + QStringLiteral("/Caskroom"));
        QDir().mkpath(bare);
    }

    // A leading "prefix" or "bare" stands for that folder; other text is used as it is.
    QString expand(const QString& text) const
    {
        // For "prefix/Caskroom" the head is "prefix" and the rest "/Caskroom". For "/opt/homebrew"
        // the head is empty, so the text comes back unchanged, and so does an empty text. A
        // trailing separator survives, as "prefix/" has the rest "/", which the rows about
        // trailing separators depend on.
        const QString head = text.section(QLatin1Char('/'), 0, 0);
        const QString rest = text.mid(head.size());
        if (head == QLatin1String("prefix"))
            return prefix + rest;
        if (head == QLatin1String("bare"))
            return bare + rest;
        return text;
    }
    // Keeps "no value" apart from an empty text, since the rows expect different results for the
    // two.
    std::optional<QString> expand(const std::optional<QString>& text) const
    {
        return text ? std::optional(expand(*text)) : std::nullopt;
    }
};

// The prefix expected when neither the setting nor the environment has text. It is an absolute
// path, so expand() leaves it alone.
QString machineDefault()
{
#if defined(Q_OS_MACOS)
    return isArm64Machine() ? QStringLiteral("/opt/homebrew") : QStringLiteral("/usr/local");
#else
    return QStringLiteral("/home/linuxbrew/.linuxbrew");
#endif
}

using Text = std::optional<QString>;

} // namespace

class tst_HomebrewLocator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void defaultBrewPrefix_data();
    void defaultBrewPrefix();
    void customPrefixThatIsNotText();
    void locateCaskroom_data();
    void locateCaskroom();
    void locateBrewExecutable_data();
    void locateBrewExecutable();
    void externalToolSearchDirectories();
    void isBrewPathCompatible_data();
    void isBrewPathCompatible();
    void compatibilityFollowsLinks_data();
    void compatibilityFollowsLinks();
    void resolveHomebrewPrefix_data();
    void resolveHomebrewPrefix();

private:
    std::unique_ptr<test::ScopedStandardDefaults> defaults_;
};

void tst_HomebrewLocator::init()
{
    // The old object is destroyed before the new one is made. Assignment alone would construct the
    // new one first, and the two would overlap for a moment.
    defaults_.reset();
    defaults_ = std::make_unique<test::ScopedStandardDefaults>();
}

void tst_HomebrewLocator::defaultBrewPrefix_data()
{
    QTest::addColumn<Text>("custom");
    QTest::addColumn<Text>("environment");
    QTest::addColumn<Text>("expected");
    // Marks rows whose expectation holds only on a machine that is not Arm; the test skips them
    // elsewhere.
    QTest::addColumn<bool>("armSensitive");

    // Both settings have text here, so the row shows that the custom prefix wins over the
    // environment.
    QTest::newRow("custom prefix") << Text("prefix") << Text("bare") << Text("prefix") << false;
    QTest::newRow("custom prefix need not exist") << Text("bare/missing") << Text() << Text("bare/missing") << false;
    QTest::newRow("trailing separator dropped") << Text("prefix/") << Text() << Text("prefix") << false;
    // An empty text does not count as a setting, and the search moves on to the environment. The
    // expected "bare" holds no brew, so the prefix is not checked for content either.
    QTest::newRow("empty custom passed over") << Text("") << Text("bare") << Text("bare") << false;
    QTest::newRow("environment") << Text() << Text("prefix") << Text("prefix") << false;
    QTest::newRow("empty environment passed over") << Text() << Text("") << Text(machineDefault()) << false;
    QTest::newRow("machine default") << Text() << Text() << Text(machineDefault()) << false;
    // The first setting with text decides, even when it names an unusable prefix.
    QTest::newRow("custom for the other processor") << Text("/opt/homebrew") << Text("prefix") << Text() << true;
    // The expected result is no value at all: an unsuitable prefix is not replaced by the machine
    // default.
    QTest::newRow("environment for the other processor") << Text() << Text("/opt/homebrew") << Text() << true;
    QTest::newRow("intel prefix") << Text() << Text("/usr/local") << Text("/usr/local") << true;
}

void tst_HomebrewLocator::defaultBrewPrefix()
{
    QFETCH(Text, custom);
    QFETCH(Text, environment);
    QFETCH(Text, expected);
    QFETCH(bool, armSensitive);
    if (armSensitive && isArm64Machine())
        QSKIP("expectations of a machine that is not Arm");

    // Without a custom value the setting stays unwritten, which is a different case from storing
    // an empty text.
    FakeHomebrew homebrew;
    if (custom)
        UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), homebrew.expand(*custom));
    // Set up for every row, even those without a value: a HOMEBREW_PREFIX inherited from the shell
    // that runs the tests would otherwise decide the machine default row.
    ScopedEnvironmentVariable variable("HOMEBREW_PREFIX", homebrew.expand(environment));
    QCOMPARE(tarnova::defaultBrewPrefix(), homebrew.expand(expected));
}

void tst_HomebrewLocator::customPrefixThatIsNotText()
{
    FakeHomebrew homebrew;
    // The number must not be turned into the text "42" and used as a path. It counts as no
    // setting, so the environment decides.
    UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), 42);
    ScopedEnvironmentVariable variable("HOMEBREW_PREFIX", homebrew.prefix);
    QCOMPARE(tarnova::defaultBrewPrefix(), homebrew.prefix);
}

void tst_HomebrewLocator::locateCaskroom_data()
{
    // "setting" is stored as customBrewPrefix, while "custom" is the argument handed to
    // locateCaskroom().
    QTest::addColumn<Text>("setting");
    QTest::addColumn<Text>("custom");
    QTest::addColumn<Text>("expected");

    QTest::newRow("custom prefix") << Text() << Text("prefix") << Text("prefix/Caskroom");
    // The setting names a prefix that has a Caskroom, yet the result is empty: once an argument is
    // given, the default prefix is not tried.
    QTest::newRow("custom prefix without Caskroom") << Text("prefix") << Text("bare") << Text();
    // Unlike an empty setting, an empty argument counts as given and is not passed over.
    QTest::newRow("empty custom, no fallback") << Text("prefix") << Text("") << Text();
    QTest::newRow("default prefix") << Text("prefix") << Text() << Text("prefix/Caskroom");
    QTest::newRow("default prefix without Caskroom") << Text("bare") << Text() << Text();
}

void tst_HomebrewLocator::locateCaskroom()
{
    QFETCH(Text, setting);
    QFETCH(Text, custom);
    QFETCH(Text, expected);

    FakeHomebrew homebrew;
    if (setting)
        UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), homebrew.expand(*setting));
    QCOMPARE(tarnova::locateCaskroom(homebrew.expand(custom)), homebrew.expand(expected));
}

void tst_HomebrewLocator::locateBrewExecutable_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("found");
    QTest::newRow("executable") << "executable" << true;
    QTest::newRow("not executable") << "plain" << false;
    // Folders normally carry execute permission, so a check of permissions alone would accept this
    // one.
    QTest::newRow("a folder named brew") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
}

void tst_HomebrewLocator::locateBrewExecutable()
{
    QFETCH(QString, setup);
    QFETCH(bool, found);

    QTemporaryDir dir;
    const QString brew = dir.filePath(QStringLiteral("bin/brew"));
    if (setup == QLatin1String("executable"))
        writeFile(brew, executable);
    else if (setup == QLatin1String("plain"))
        writeFile(brew, QFile::ReadOwner | QFile::WriteOwner);
    else if (setup == QLatin1String("folder"))
        QDir().mkpath(brew);
    // The temporary folder itself serves as the prefix, which puts the expected executable at
    // bin/brew directly below it.
    UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), dir.path());

    QCOMPARE(tarnova::locateBrewExecutable(), found ? Text(brew) : Text());
}

void tst_HomebrewLocator::externalToolSearchDirectories()
{
    FakeHomebrew homebrew;
    // The bare folder plays the part of the home folder. Its .local/bin and bin are never created,
    // so the expected lists also show that folders are returned without a check that they exist.
    const FileManager fileManager(homebrew.bare);
    UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), homebrew.prefix);
    QCOMPARE(tarnova::externalToolSearchDirectories(fileManager),
             (QStringList{homebrew.prefix + QStringLiteral("/bin"), homebrew.bare + QStringLiteral("/.local/bin"),
                          homebrew.bare + QStringLiteral("/bin")}));

    // On an Arm machine /opt/homebrew is a suitable prefix and would appear in the list, so this
    // half runs only elsewhere.
    if (!isArm64Machine()) {
        // No prefix: only the home folder's tool folders.
        UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), QStringLiteral("/opt/homebrew"));
        QCOMPARE(tarnova::externalToolSearchDirectories(fileManager),
                 (QStringList{homebrew.bare + QStringLiteral("/.local/bin"), homebrew.bare + QStringLiteral("/bin")}));
    }
}

void tst_HomebrewLocator::isBrewPathCompatible_data()
{
    // The processor is an argument of the function under test, so both expectations are checked on
    // whatever machine runs the test.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("onArm");
    QTest::addColumn<bool>("onIntel");

    QTest::newRow("arm standard brew") << "/opt/homebrew/bin/brew" << true << false;
    // "./" drops out and "sbin/.." cancels itself, leaving /opt/homebrew/bin/brew. The path must
    // be cleaned before it is compared.
    QTest::newRow("arm standard brew, not standardised") << "/opt/homebrew/./sbin/../bin/brew" << true << false;
    QTest::newRow("arm repository") << "/opt/homebrew/Homebrew/bin/brew" << true << false;
    QTest::newRow("intel standard brew") << "/usr/local/bin/brew" << false << true;
    QTest::newRow("intel repository") << "/usr/local/Homebrew/bin/brew" << false << true;
    QTest::newRow("home prefix") << "/Users/me/homebrew/bin/brew" << true << true;
    QTest::newRow("linux prefix") << "/home/linuxbrew/.linuxbrew/bin/brew" << true << true;
    // /OPT does not match /opt, so the path is tied to no processor and suits both.
    QTest::newRow("case-sensitive") << "/OPT/homebrew/bin/brew" << true << true;
    // The comparison works on whole path components: "homebrew-old" merely begins with "homebrew"
    // and must not match.
    QTest::newRow("prefix of a name only") << "/opt/homebrew-old/bin/brew" << true << true;
    // Only paths below the repository folder are tied to a processor, not the folder's own path.
    QTest::newRow("repository folder itself") << "/usr/local/Homebrew" << true << true;
}

void tst_HomebrewLocator::isBrewPathCompatible()
{
    QFETCH(QString, path);
    QFETCH(bool, onArm);
    QFETCH(bool, onIntel);
    QCOMPARE(tarnova::isBrewPathCompatible(path, true), onArm);
    QCOMPARE(tarnova::isBrewPathCompatible(path, false), onIntel);
}

void tst_HomebrewLocator::compatibilityFollowsLinks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("onArm");
    QTest::addColumn<bool>("onIntel");
    QTest::newRow("into the arm repository") << "/opt/homebrew/Homebrew/bin/brew" << true << false;
    QTest::newRow("into the intel repository") << "/usr/local/Homebrew/bin/brew" << false << true;
    // Resolved from the folder that holds the link: bin/../linked/bin/brew, and "linked" leads to
    // /usr/local/Homebrew, giving /usr/local/Homebrew/bin/brew. Resolving just the last link would
    // miss this.
    QTest::newRow("relative, through a linked folder") << "../linked/bin/brew" << false << true;
    QTest::newRow("elsewhere") << "/srv/brew/bin/brew" << true << true;
}

void tst_HomebrewLocator::compatibilityFollowsLinks()
{
    QFETCH(QString, target);
    QFETCH(bool, onArm);
    QFETCH(bool, onIntel);

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    // "linked" leads into the Intel repository, whether or not it exists here.
    QVERIFY(QFile::link(QStringLiteral("/usr/local/Homebrew"), dir.filePath(QStringLiteral("linked"))));
    // The brew file is itself the link. Its own path lies in the temporary folder, so any limit to
    // one processor can come only from following the link, even where the target does not exist.
    const QString brew = dir.filePath(QStringLiteral("bin/brew"));
    QVERIFY(QFile::link(target, brew));

    QCOMPARE(tarnova::isBrewPathCompatible(brew, true), onArm);
    QCOMPARE(tarnova::isBrewPathCompatible(brew, false), onIntel);
}

void tst_HomebrewLocator::resolveHomebrewPrefix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Text>("expected");
    QTest::newRow("the brew executable") << "prefix/bin/brew" << Text("prefix");
    QTest::newRow("the prefix") << "prefix" << Text("prefix");
    QTest::newRow("the prefix, trailing separator") << "prefix/" << Text("prefix");
    QTest::newRow("the bin folder") << "prefix/bin" << Text("prefix");
    // The test creates this file inside a valid prefix, so the row shows that a chosen file must
    // be brew itself, not just lie near it.
    QTest::newRow("an unrelated file") << "prefix/notes.txt" << Text();
    QTest::newRow("a brew that is not executable") << "bare/bin/brew" << Text();
    // By the time this row runs, bare holds a bin/brew without execute permission, so choosing the
    // folder must fail just as choosing that file does.
    QTest::newRow("an empty folder") << "bare" << Text();
    QTest::newRow("nothing there") << "bare/missing" << Text();
}

void tst_HomebrewLocator::resolveHomebrewPrefix()
{
    QFETCH(QString, chosen);
    QFETCH(Text, expected);

    FakeHomebrew homebrew;
    writeFile(homebrew.prefix + QStringLiteral("/notes.txt"), QFile::ReadOwner | QFile::WriteOwner);
    writeFile(homebrew.bare + QStringLiteral("/bin/brew"), QFile::ReadOwner | QFile::WriteOwner);

    // Called through the interface, so the test also covers the override that callers of
    // HomebrewLocationResolving reach.
    const SystemHomebrewLocationResolver resolver;
    const HomebrewLocationResolving& resolving = resolver;
    QCOMPARE(resolving.resolveHomebrewPrefix(homebrew.expand(chosen), FileManager::defaultManager()),
             homebrew.expand(expected));
}

QTEST_GUILESS_MAIN(tst_HomebrewLocator)
#include "tst_HomebrewLocator.moc"
