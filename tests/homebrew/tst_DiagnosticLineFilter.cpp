/*
 * Checks diagnosticLineFilter(), which takes a whole text, drops the lines that are mere noise and
 * returns the others joined by line feeds. Noise here means tap trust notices, overwrite warnings,
 * spinners and download progress. Most of these have rows with lines that look alike but must
 * stay, so loosening a pattern fails here just as narrowing it does.
 */
#include "homebrew/DiagnosticLineFilter.h"

#include <QtTest>

using namespace tarnova;

class tst_DiagnosticLineFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filter_data();
    void filter();
};

void tst_DiagnosticLineFilter::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain lines stay") << "==> Installing Cask keka\nError: it broke"
                                      << "==> Installing Cask keka\nError: it broke";
    QTest::newRow("empty text") << "" << "";
    // Two line feeds separate three empty lines, and joining these gives two again.
    QTest::newRow("two line feeds keep their empty lines") << "\n\n" << "\n\n";
    // A carriage return and a line feed count as two separators, which leaves an empty line
    // between g and h.
    QTest::newRow("every separator ends a line")
        << "a\rb\vc\fd\u0085e\u2028f\u2029g\r\nh" << "a\nb\nc\nd\ne\nf\ng\n\nh";

    // Each line is judged by itself: the indented tap name holds no marker and stays, though the
    // notice around it goes.
    QTest::newRow("tap trust notice")
        << "Warning: These taps are not trusted:\n  someone/tools\nTo trust these taps, run:\n"
           "  brew trust someone/tools\nFor more information, see:\n  https://docs.brew.sh/Tap-Trust\n"
           "Error: keka: it broke"
        << "  someone/tools\nError: keka: it broke";
    // Holds "brew trust" as well, but a line starting with "Error:" is exempt from the trust
    // markers.
    QTest::newRow("error line naming trust is kept")
        << "Error: Refusing to load someone/tools: run brew trust someone/tools"
        << "Error: Refusing to load someone/tools: run brew trust someone/tools";
    QTest::newRow("environment switch") << "Set HOMEBREW_NO_REQUIRE_TAP_TRUST=1 to skip\nnext" << "next";
    QTest::newRow("marker is case-sensitive") << "For More Information, See: the manual" << "For More Information, See: the manual";

    QTest::newRow("overwrite warning")
        << "Warning: It seems there is already an App at '/Applications/Keka.app'; overwriting.\n==> Removing App"
        << "==> Removing App";
    // The exemption for errors does not extend to the overwrite message.
    QTest::newRow("overwrite error is dropped too")
        << "Error: It seems there is already a Binary at '/usr/local/bin/x'; overwriting.\nlast" << "last";

    // One braille character, U+2800 to U+28FF, condemns the whole line wherever it stands.
    QTest::newRow("spinner anywhere") << "before\n\u280B Fetching keka\nwaiting \u28FF\nafter" << "before\nafter";
    QTest::newRow("just outside the braille block") << "\u27FF and \u2900" << "\u27FF and \u2900";

    QTest::newRow("download byte progress")
        << "Downloading 12.3MB/45.6MB\nDownloaded 45.6MB/45.6MB\nExtracting 1KB/2KB\nVerified 3GB/3GB\nend" << "end";
    QTest::newRow("download address is kept")
        << "==> Downloading https://github.com/aonez/Keka/releases/download/v1.1.28/Keka-1.1.28.dmg"
        << "==> Downloading https://github.com/aonez/Keka/releases/download/v1.1.28/Keka-1.1.28.dmg";
    // "Downloading" is looked for before "Extracting", even though it comes later in the line. No
    // sizes follow it, and the pair before it is not considered.
    QTest::newRow("the first word searched for decides")
        << "Extracting 1MB/2MB, then Downloading keka" << "Extracting 1MB/2MB, then Downloading keka";
    // "en-GB/" contains "B/" but no number in front of the unit, so it is no byte count.
    QTest::newRow("address with B/ is kept")
        << "==> Downloading https://download-installer.cdn.mozilla.net/pub/firefox/releases/97.0.1/mac/en-GB/Firefox%2097.0.1.dmg"
        << "==> Downloading https://download-installer.cdn.mozilla.net/pub/firefox/releases/97.0.1/mac/en-GB/Firefox%2097.0.1.dmg";
    // Blanks may stand between number and unit, as in "0.0 B/", and after the slash.
    QTest::newRow("size with blanks before the slash")
        << "Downloading 12.3MB/ 98.5MB\nDownloading 0.0 B/ 1.2 GB\nkept" << "kept";
    // Dashes in place of the total still make it a progress line.
    QTest::newRow("total not known yet") << "Downloading  12.3MB/-------\nkept" << "kept";
    QTest::newRow("byte count before the word does not count") << "5MB/9MB Extracting keka" << "5MB/9MB Extracting keka";

    // A bar is dropped with or without a percentage at its end.
    QTest::newRow("curl bar redraws")
        << "==> Downloading https://downloads.sourceforge.net/Chromium_OSX_52.0.2743.116.dmg\n"
           "################################################################\n"
           "######################################################################## 100.0%\n"
           "#########                                                                  13.5%\n"
           "Error: SHA256 mismatch"
        << "==> Downloading https://downloads.sourceforge.net/Chromium_OSX_52.0.2743.116.dmg\nError: SHA256 mismatch";
    QTest::newRow("curl meter without a size")
        << "        -=O=-             #        #       #    #      \nError: SHA256 mismatch" << "Error: SHA256 mismatch";
    // Near misses of the bar: hashes followed by words, a percentage without hashes, and blanks
    // alone.
    QTest::newRow("lines that only look alike are kept")
        << "# a comment\n100.0%\n   \n#1 in the charts" << "# a comment\n100.0%\n   \n#1 in the charts";
}

void tst_DiagnosticLineFilter::filter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(diagnosticLineFilter(text), expected);
}

QTEST_GUILESS_MAIN(tst_DiagnosticLineFilter)
#include "tst_DiagnosticLineFilter.moc"
