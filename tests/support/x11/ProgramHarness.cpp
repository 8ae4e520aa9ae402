/*
 * Brings up what a run of the program needs around it and lays out the Homebrew folders it can
 * find. Construction starts the X server, points xdotool at its display, fills the loopback
 * server's routes from fixtures and keeps the address of a server that is gone again. Failures on
 * the way do not throw: error() gathers them, so a test asks it before it uses the rest. The free
 * functions at the end work on plain folders and report through a string that is empty on success.
 */
#include "ProgramHarness.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarnova::test {

namespace {

const QString catalogueRoute = QStringLiteral("/api/cask.json");

// The fixture catalogue with its counts for every period, and newer category
// and added-date lists under "/metadata/".
void serveFixtureCatalogue(LoopbackHttpServer& server)
{
    server.setRoute(catalogueRoute, {200, readFixture(QStringLiteral("catalog_model/cask.json")), {}});
    // The 90-day route answers with the same bytes as the 30-day one; the 365-day route has counts
    // of its own.
    const QByteArray month = readFixture(QStringLiteral("catalog_model/analytics-cask-install-30d.json"));
    server.setRoute(QStringLiteral("/api/analytics/cask-install/30d.json"), {200, month, {}});
    server.setRoute(QStringLiteral("/api/analytics/cask-install/90d.json"), {200, month, {}});
    server.setRoute(QStringLiteral("/api/analytics/cask-install/365d.json"),
                    {200, readFixture(QStringLiteral("catalog_model/analytics-cask-install-365d.json")), {}});
    // Newer category data than the built-in copy, naming a category of its own.
    server.setRoute(QStringLiteral("/metadata/categories.json"), {200, readFixture(QStringLiteral("app/categories.json")), {}});
    server.setRoute(QStringLiteral("/metadata/added_dates.json"),
                    {200, readFixture(QStringLiteral("catalog_model/added_dates.json")), {}});
}

// Writes the file, making its folders; whether it was written whole.
bool writeWhole(const QString& path, const QByteArray& bytes, bool executable = false)
{
    // The result can be ignored here: without the folder, open() fails and the function answers
    // false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    // setPermissions() replaces the whole set, so group and others get no access to an executable
    // file.
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The header's extern declaration gives this constant external linkage; without it a
// namespace-scope const would be private to this source file.
const QByteArray versionOnlyBrew = "#!/bin/sh\n"
                                   "if [ \"$1\" = --version ]; then\n"
                                   "  echo 'Homebrew 4.4.0'\n"
                                   "fi\n"
                                   "exit 0\n";

// Members are initialised in the order the header declares them, so server_ must stay ahead of
// xdotool_: its constructor waits for the display name that xdotool_ takes here.
ProgramHarness::ProgramHarness(QString executable)
    : executable_(std::move(executable)), server_(screenSize.width(), screenSize.height()),
      xdotool_(server_.display())
{
    serveFixtureCatalogue(catalogue_);
    // Lives until the end of this constructor; its address is kept as the proxy where nothing
    // answers.
    LoopbackHttpServer closed;
    deadProxy_ = closed.baseUrl().toString();
}

QString ProgramHarness::error() const
{
    // The checks run in a fixed order and the first failure is the one reported.
    if (!QFileInfo(executable_).isExecutable())
        return QStringLiteral("no program at %1").arg(executable_);
    if (!server_.error().isEmpty())
        return server_.error();
    if (!xdotool_.error().isEmpty())
        return xdotool_.error();
    if (!bus_.error().isEmpty())
        return bus_.error();
    if (!catalogue_.isListening())
        return QStringLiteral("the catalogue server does not listen");
    return {};
}

QProcessEnvironment ProgramHarness::environment(const QString& home, const QString& runtime) const
{
    return privateDesktopEnvironment(display(), bus_.address(), home, runtime);
}

StoredSettings ProgramHarness::catalogueSettings(const QString& address) const
{
    // As docs/sources.md tells people who mirror the catalogue.
    const QString base = address.isEmpty() ? catalogue_.baseUrl().toString() : address;
    // The suffix matches the "/metadata/" routes of serveFixtureCatalogue(), so an `address` given
    // instead has to serve its metadata under the same folder, and must not end in a slash itself.
    return {{QStringLiteral("homebrewAPIBaseURL"), base},
            {QStringLiteral("metadataReleaseAssetBaseURL"), base + QStringLiteral("/metadata/")}};
}

qsizetype ProgramHarness::serveOnly(const QStringList& tokens)
{
    // Filters the fixture afresh on each call, so a later call can bring back casks an earlier one
    // left out. Tokens the fixture lacks are passed over: two tokens of which one is unknown give
    // 1, which a caller can compare with what it asked for.
    QJsonArray casks;
    for (const QJsonValue cask : QJsonDocument::fromJson(readFixture(QStringLiteral("catalog_model/cask.json"))).array())
        if (tokens.contains(cask[QStringLiteral("token")].toString()))
            casks.append(cask);
    catalogue_.setRoute(catalogueRoute, {200, QJsonDocument(casks).toJson(), {}});
    return casks.size();
}

QString makeBrewPrefix(const QString& prefix, const QByteArray& script)
{
    // mkpath() also succeeds on a folder that exists already, so a prefix can be made again in
    // place.
    if (!QDir().mkpath(prefix + QStringLiteral("/Caskroom")))
        return QStringLiteral("cannot make the Caskroom in ") + prefix;
    if (!writeWhole(prefix + QStringLiteral("/bin/brew"), script, true))
        return QStringLiteral("cannot write the stand-in brew in ") + prefix;
    return {};
}

QString addInstalledCask(const QString& prefix, const QString& home, const QString& token, const QString& version,
                         const QString& app)
{
    // With token "foo" and version "1.2" this leads to Caskroom/foo/1.2 and
    // Caskroom/foo/.metadata/1.2/20260101000000.000/Casks/foo.json.
    const QString room = prefix + QStringLiteral("/Caskroom/") + token;
    // `app` is used as the bundle's folder name as it stands, so it has to carry its ".app"
    // ending; the receipt below names the same string.
    const QString bundle = home + QStringLiteral("/Applications/") + app + QStringLiteral("/Contents");
    const QJsonObject receipt{
        {QStringLiteral("uninstall_artifacts"), QJsonArray{QJsonObject{{QStringLiteral("app"), QJsonArray{app}}}}}};
    // Token and version go into the XML unescaped, so they must be free of characters such as "&"
    // and "<".
    const QByteArray infoPlist
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>CFBundleExecutable</key><string>Main</string>"
                         "<key>CFBundleIdentifier</key><string>com.example.%1</string>"
                         "<key>CFBundleShortVersionString</key><string>%2</string></dict></plist>\n")
              .arg(token, version)
              .toUtf8();
    // The chain stops at the first step that fails, and what was written before it stays on disk.
    const bool written
        = QDir().mkpath(room + u'/' + version)
          && writeWhole(room + QStringLiteral("/.metadata/%1/20260101000000.000/Casks/%2.json").arg(version, token), "{}")
          && writeWhole(room + QStringLiteral("/.metadata/INSTALL_RECEIPT.json"),
                        QJsonDocument(receipt).toJson(QJsonDocument::Compact))
          && writeWhole(bundle + QStringLiteral("/MacOS/Main"), "#!/bin/sh\n", true)
          && writeWhole(bundle + QStringLiteral("/Info.plist"), infoPlist);
    return written ? QString() : QStringLiteral("cannot install %1 in %2").arg(token, prefix);
}

} // namespace tarnova::test
