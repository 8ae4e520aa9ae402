#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>

#include <atomic>
#include <optional>

class QCommandLineParser;

namespace tarnova::bench {

// A catalogue of today's shape written by the catalogue generator, with the
// year's install counts that go with it.
struct BenchCatalogue {
    QByteArray document;
    QByteArray counts;
    // The tokens in document order.
    QStringList tokens;
};

// "--generator" and "--casks"; the generator may also be named by
// TARNOVA_CATALOGUE_GENERATOR.
class BenchCatalogueOptions {
public:
    static constexpr int todaysSize = 7600;

    void addTo(QCommandLineParser& parser) const;
    // What the help text says of the options.
    static const char* helpText();

    // The catalogue the options ask for; none, with the reason on standard
    // error, when no generator is named or it fails.
    std::optional<BenchCatalogue> generate(const QCommandLineParser& parser) const;

private:
    QCommandLineOption generator_{QStringLiteral("generator"),
                                  QStringLiteral("The catalogue generator (python3 GENERATOR OUT.json ...)."),
                                  QStringLiteral("path")};
    QCommandLineOption casks_{QStringLiteral("casks"), QStringLiteral("Casks in the catalogue (7600)."),
                              QStringLiteral("count"), QStringLiteral("7600")};
};

// Runs the generator into a temporary folder; none, with the reason on
// standard error, when it fails.
std::optional<BenchCatalogue> generateBenchCatalogue(const QString& generator, int casks);

// A catalogue document read from a file, with install counts made up for its
// casks in document order; none, with the reason on standard error, when it
// cannot be read.
std::optional<BenchCatalogue> readBenchCatalogue(const QString& path);

// The tokens of a catalogue document, in its order.
QStringList catalogueTokens(const QByteArray& document);

// Serves a catalogue on loopback as the Homebrew API and the icon mirror
// would: "/api/cask.json", the counts of every period, and an icon for each
// of the document's first `icons` casks under "/icons/".
class BenchCatalogueServer {
public:
    BenchCatalogueServer(const BenchCatalogue& catalogue, int icons);

    bool isListening() const { return server_.isListening(); }
    QString base() const { return server_.baseUrl().toString(); }
    // When the next catalogue document leaves, on the monotonic clock.
    void expectDocument() { documentSent_ = 0; }
    qint64 documentSent() const { return documentSent_; }

private:
    test::LoopbackHttpServer server_;
    std::atomic<qint64> documentSent_{0};
};

// Runs this program again with `arguments` until it ends, serving it
// meanwhile; the figures it reported, or none (with what it said on standard
// error) when it failed or reported no `required` figure.
std::optional<QMap<QString, QString>> runBenchChild(const QStringList& arguments,
                                                    const QProcessEnvironment& environment, const QString& required);

// The system's environment, offscreen when there is no display.
QProcessEnvironment benchChildEnvironment();

} // namespace tarnova::bench
