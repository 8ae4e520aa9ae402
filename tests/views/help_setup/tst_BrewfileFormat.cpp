/*
 * Data-driven checks of the functions that turn a list of cask tokens into Brewfile text and pull
 * tokens and left-aside lines back out of such text. Each function with the _data suffix fills a
 * table, and QtTest runs the slot of the same name once per row, which makes one call and one
 * exact comparison. Short inputs are written inline, while longer Brewfiles come from fixture
 * files. The last test feeds the writer's output to the reader, so a change to the form of a line
 * has to be made on both sides.
 */
#include "views/help_setup/BrewfileFormat.h"

#include "TestSupport.h"

#include <QtTest>

using namespace tarnova;

class tst_BrewfileFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportText_data();
    void exportText();
    void caskTokens_data();
    void caskTokens();
    void skippedLines_data();
    void skippedLines();
    void realBrewfiles_data();
    void realBrewfiles();
    void exportReadsBackAsItsTokens();
};

// Expected values are whole texts, so the order, the quotes and the newline after the last entry
// are all fixed by each row.
void tst_BrewfileFormat::exportText_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no tokens") << QStringList{} << QString();
    QTest::newRow("one token") << QStringList{QStringLiteral("firefox")} << QStringLiteral("cask \"firefox\"\n");
    // In code points "2" is 0x32, "A" 0x41, "a" 0x61 and "b" 0x62, so b, 2a, A, a comes out as 2a,
    // A, a, b. A locale-aware sort could put "a" before "A" and make the file differ between
    // machines.
    QTest::newRow("code point order: digits, upper case, lower case")
        << QStringList{QStringLiteral("b"), QStringLiteral("2a"), QStringLiteral("A"), QStringLiteral("a")}
        << QStringLiteral("cask \"2a\"\ncask \"A\"\ncask \"a\"\ncask \"b\"\n");
    // UTF-16 puts U+1F600 (a surrogate pair, D83D DE00) before U+FF21.
    QTest::newRow("supplementary plane after U+FF21")
        << QStringList{QStringLiteral("x\U0001F600"), QStringLiteral("x\uFF21")}
        << QStringLiteral("cask \"x\uFF21\"\ncask \"x\U0001F600\"\n");
    // "e" + U+0301 composes to U+00E9, which sorts after "f"; the token is
    // still written as given.
    QTest::newRow("compared in NFC, written unchanged")
        << QStringList{QStringLiteral("e\u0301"), QStringLiteral("f")}
        << QStringLiteral("cask \"f\"\ncask \"e\u0301\"\n");
    // The writer does not merge repeats: two "a" tokens give two lines. Dropping repeats is left
    // to the reader.
    QTest::newRow("repeats kept, nothing escaped")
        << QStringList{QStringLiteral("b\"c"), QStringLiteral("a"), QStringLiteral("a")}
        << QStringLiteral("cask \"a\"\ncask \"a\"\ncask \"b\"c\"\n");
}

void tst_BrewfileFormat::exportText()
{
    QFETCH(QStringList, tokens);
    QFETCH(QString, expected);
    QCOMPARE(makeBrewfileText(tokens), expected);
}

// The expected lists are compared in order, so these rows fix the sequence of the tokens as well
// as which lines count.
void tst_BrewfileFormat::caskTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Lets a row list its tokens as plain literals; they are decoded as UTF-8.
    const auto tokens = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* token : list)
            result.append(QString::fromUtf8(token));
        return result;
    };
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("blank lines only") << QStringLiteral(" \n\t\n\n") << QStringList{};
    QTest::newRow("leading blanks, single quotes") << QStringLiteral("  \t cask 'iterm2'") << tokens({"iterm2"});
    // An em space stands before the keyword and a no-break space after it. Accepting just the
    // ASCII space and tab would lose this entry.
    QTest::newRow("other Unicode blanks") << QStringLiteral("\u2003cask\u00A0\"iina\"") << tokens({"iina"});
    // Either quotation mark closes a token, whichever one opened it.
    QTest::newRow("mixed quotation marks") << QStringLiteral("cask \"alfred'\ncask 'dash\"")
                                           << tokens({"alfred", "dash"});
    // Reading stops at the closing quote, so the later quoted "~/Apps" is not taken for a second
    // token.
    QTest::newRow("options and comment after the token")
        << QStringLiteral("cask \"firefox\", args: { appdir: \"~/Apps\" } # browser") << tokens({"firefox"});
    // Near misses: a comment sign in front, a capital C, no blank before the quote, an empty
    // token, a missing closing quote, longer keywords. The open quote after notion must not run on
    // to the next line, where the quote before raycast would close it.
    QTest::newRow("lines that are not cask entries")
        << QStringLiteral("#cask \"skype\"\n# cask \"zoom\"\nCask \"slack\"\ncask\"spotify\"\ncask \"\"\n"
                          "cask \"notion\ncasks \"raycast\"\ncask_args appdir: \"/Applications\"\n"
                          "brew \"jq\"\ntap \"homebrew/cask\"\nmas \"Things\", id: 1\nvscode \"ms-python.python\"")
        << QStringList{};
    // The single-quoted b repeats the first entry and is dropped, while "B" is another token. The
    // result keeps file order and is not sorted as an export is.
    QTest::newRow("first appearance wins, letter case counts")
        << QStringLiteral("cask \"b\"\ncask \"a\"\ncask 'b'\ncask \"B\"") << tokens({"b", "a", "B"});
    // Blanks inside the quotes belong to the token, and the tap prefix stays for the import plan
    // to interpret.
    QTest::newRow("tap prefix kept, token untouched")
        << QStringLiteral("cask \"homebrew/cask/firefox\"\ncask \" padded \"")
        << tokens({"homebrew/cask/firefox", " padded "});
    // Eight entries are parted by CR LF, CR, vertical tab, form feed, U+0085, U+2028 and U+2029.
    // Splitting at "\n" alone would run most of them together, and the last entry must count
    // without a break after it.
    QTest::newRow("every line break, final line unterminated")
        << QStringLiteral("cask \"a\"\r\ncask \"b\"\rcask \"c\"\vcask \"d\"\fcask \"e\"\u0085cask \"f\"\u2028"
                          "cask \"g\"\u2029cask \"h\"")
        << tokens({"a", "b", "c", "d", "e", "f", "g", "h"});
    QTest::newRow("non-ASCII token") << QStringLiteral("cask \"caf\u00E9\"") << QStringList{QStringLiteral("caf\u00E9")};
}

void tst_BrewfileFormat::caskTokens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(parseBrewfileCaskTokens(text), expected);
}

// Skipped entries are reported as whole lines, not as names, because the import sheet shows them
// to the user.
void tst_BrewfileFormat::skippedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The indent before brew is trimmed but its options stay. The cask line is absent, as it is
    // imported rather than skipped.
    QTest::newRow("taps, formulae and App Store apps")
        << QStringLiteral("tap \"homebrew/bundle\"\n  brew \"git\", args: [\"HEAD\"]\ncask \"firefox\"\n"
                          "mas \"Xcode\", id: 497799835\n")
        << QStringList{QStringLiteral("tap \"homebrew/bundle\""), QStringLiteral("brew \"git\", args: [\"HEAD\"]"),
                       QStringLiteral("mas \"Xcode\", id: 497799835")};
    QTest::newRow("each once") << QStringLiteral("brew \"git\"\nbrew \"git\"\n") << QStringList{"brew \"git\""};
    // Neither comments, cask_args nor words that only begin the same way.
    QTest::newRow("not skipped lines") << QStringLiteral("# brew \"git\"\ncask_args appdir: \"~/Apps\"\nbrewery\ntap\n")
                                       << QStringList{};
}

void tst_BrewfileFormat::skippedLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(parseBrewfileSkippedLines(text), expected);
}

// Expected tokens stand in the order of the file, with tap prefixes kept, as in
// indirect/tap/gitx-gitx.
void tst_BrewfileFormat::realBrewfiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("formulae, taps and App Store lines")
        << QStringLiteral("Brewfile-a")
        << QStringList{
               "1password",         "acorn",         "alfred",       "backblaze",      "bartender",
               "bettertouchtool",   "calibre",       "daisydisk",    "dash",           "discord",
               "docker",            "dropbox",       "fantastical",  "firefox",        "google-chrome",
               "google-cloud-sdk",  "hammerspoon",   "handbrake",    "imageoptim",     "indirect/tap/gitx-gitx",
               "karabiner-elements", "keyboard-maestro", "kindle",   "little-snitch",  "macvim",
               "marked",            "menumeters",    "name-mangler", "notion",         "omnifocus",
               "omnigraffle",       "screens",       "sequel-pro",   "skype",          "slack",
               "soundsource",       "steam",         "superduper",   "textmate",       "transmit",
               "vlc"};
    QTest::newRow("taps first, App Store last")
        << QStringLiteral("Brewfile-b")
        << QStringList{"1password", "aldente",   "alt-tab",   "android-platform-tools", "cloudflare-warp",
                       "discord",   "font-monaspace", "google-chrome", "iina",     "mos",
                       "openmtp",   "protonvpn", "qlvideo",   "raycast",  "rectangle",
                       "shottr",    "spotify",   "transmission"};
    QTest::newRow("casks between formulae")
        << QStringLiteral("Brewfile-c")
        << QStringList{"osxfuse", "clock-bar", "google-cloud-sdk", "java", "minikube"};
    QTest::newRow("cask_args, comments, options, vscode and whalebrew")
        << QStringLiteral("Brewfile-syntax")
        << QStringList{"firefox", "iterm2", "visual-studio-code", "acme/tools/widget-app", "docker"};
}

void tst_BrewfileFormat::realBrewfiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    // The parser takes text, so the fixture's bytes are decoded as UTF-8 first.
    const QByteArray bytes = test::readFixture(QStringLiteral("views/help_setup/brewfiles/") + file);
    QCOMPARE(parseBrewfileCaskTokens(QString::fromUtf8(bytes)), expected);
}

// A round trip returns the tokens in the writer's order, not in the order given, so the result is
// compared with a sorted list.
void tst_BrewfileFormat::exportReadsBackAsItsTokens()
{
    // The six tokens are all different; a repeat would be dropped on reading and shorten the
    // result.
    const QStringList tokens{QStringLiteral("zoom"), QStringLiteral("homebrew/cask/firefox"),
                             QStringLiteral("1password"), QStringLiteral("x\U0001F600"), QStringLiteral("Zed"),
                             QStringLiteral("x\uFF21")};
    const QStringList readBack = parseBrewfileCaskTokens(makeBrewfileText(tokens));
    // "1" (0x31) comes before "Z" (0x5A) and "h" (0x68). The two tokens starting with "x" are told
    // apart by their second code point, U+FF21 before U+1F600.
    QCOMPARE(readBack,
             (QStringList{QStringLiteral("1password"), QStringLiteral("Zed"), QStringLiteral("homebrew/cask/firefox"),
                          QStringLiteral("x\uFF21"), QStringLiteral("x\U0001F600"), QStringLiteral("zoom")}));
}

// Only strings and files are handled, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_BrewfileFormat)
#include "tst_BrewfileFormat.moc"
