/*
 * Runs a small Qt Quick window through a measured start, and paints icons for the benches. The run
 * goes in steps: the catalogue reply fills the list, the next frame gives the catalogue time and
 * starts the icons, and a poll waits for both before a last frame brings the figures. The steps
 * share locals of the main function by reference, which holds because they run inside its event
 * loop.
 */
#include "PlainQuickProgram.h"

#include "FrameClock.h"
#include "ResidentMemory.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tarnova::bench {

namespace {

constexpr int iconSide = 128;
// Milliseconds; a run not finished by then ends with exit code 1.
constexpr int timeout = 60'000;

// An image that fails counts in loadedIcons like one that loads, so a broken address does not hold
// the run up.
const char* const plainWindow = R"(
import QtQuick
Window {
    id: root
    width: 1360
    height: 880
    visible: true
    property var names: []
    property var icons: []
    property int loadedIcons: 0
    ListView {
        objectName: "names"
        anchors.fill: parent
        model: root.names
        delegate: Text { required property string modelData; text: modelData }
    }
    Flow {
        anchors.fill: parent
        Repeater {
            model: root.icons
            Image {
                required property string modelData
                width: 32
                height: 32
                asynchronous: true
                source: modelData
                onStatusChanged: if (status === Image.Ready || status === Image.Error) loadedIcons++
            }
        }
    }
}
)";

} // namespace

int plainQuickProgramMain(char* program, const QString& base, int icons, bool scrollAll)
{
    // Qt reads none of the child's arguments.
    int argc = 1;
    // QGuiApplication keeps referring to argc and argv, so both are locals declared before it and
    // outlive it.
    char* argv[] = {program, nullptr};
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(plainWindow);
    // QML that does not load leaves no root object.
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    // The window owns the watch as its QObject parent.
    auto* watch = new FrameWatch(*window);
    qint64 catalogueFrame = 0;
    QStringList tokens;
    // Asked for once the watch is connected, so that there is a frame for it to time.
    window->update();

    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(base + QStringLiteral("/api/cask.json"))));
    QObject::connect(reply, &QNetworkReply::finished, window, [&] {
        QStringList names;
        const QJsonArray casks = QJsonDocument::fromJson(reply->readAll()).array();
        for (const QJsonValue& cask : casks) {
            names.append(cask[QStringLiteral("name")][0].toString());
            // Every name goes into the list, but with `icons` at 3 only the first three tokens are
            // kept.
            if (tokens.size() < icons)
                tokens.append(cask[QStringLiteral("token")].toString());
        }
        reply->deleteLater();
        window->setProperty("names", names);
        // The icons start only when the names are on screen, which keeps their loading out of the
        // catalogue time.
        watch->afterNextFrame([&](qint64 time) {
            catalogueFrame = time;
            QStringList addresses;
            for (const QString& token : std::as_const(tokens))
                addresses.append(base + QStringLiteral("/icons/") + token + QStringLiteral(".png"));
            window->setProperty("icons", addresses);
        });
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        // The first test is needed because before the reply both counts are 0, and 0 < 0 would let
        // the poll through at once.
        if (catalogueFrame == 0 || window->property("loadedIcons").toInt() < tokens.size())
            return;
        // Stopped first, so that the figures are asked for once.
        poll.stop();
        // One more frame lets the finished icons be drawn before memory is read.
        watch->afterNextFrame([&](qint64) {
            QMap<QString, QString> figures{
                {QStringLiteral("firstFrame"), QString::number(watch->firstFrame())},
                {QStringLiteral("catalogueFrame"), QString::number(catalogueFrame)},
                {QStringLiteral("resident"), QString::number(test::residentMegabytes(), 'f', 1)},
                {QStringLiteral("icons"), QString::number(window->property("loadedIcons").toInt())},
                {QStringLiteral("renderer"), rendererName(*window)}};
            // The resident figure is already taken above, so scrolling changes only the second
            // one.
            if (scrollAll) {
                if (auto* list = window->findChild<QQuickItem*>(QStringLiteral("names")))
                    scrollThroughEverything(*window, *list);
                figures.insert(QStringLiteral("residentScrolled"),
                               QString::number(test::residentMegabytes(), 'f', 1));
            }
            reportFigures(figures);
            QCoreApplication::exit(0);
        });
    });
    poll.start(5);
    QTimer::singleShot(timeout, window, [] { QCoreApplication::exit(1); });
    return QGuiApplication::exec();
}

QByteArray benchIconPNG(int index)
{
    QImage image(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the corners around the rounded square stay
    // unpainted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Index 10 gives 370 % 360, hue 10. As 37 and 360 share no factor, hues repeat only after 360
    // icons.
    painter.setBrush(QColor::fromHsv((index * 37) % 360, 160, 220));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(8, 8, iconSide - 16, iconSide - 16), 24, 24);
    // Painting must be finished before the image is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace tarnova::bench
