/*
 * Runs a local HTTP route that stores each posted JSON body with its content type; both are
 * appended per request, so equal indexes in the two lists belong together.
 */
#include "ReportCollector.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>

namespace tarnova::test {

ReportCollector::ReportCollector()
{
    server_.route(QStringLiteral("/report"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& request) {
        // A body that is not a JSON object still adds an entry, an empty one.
        documents_.append(QJsonDocument::fromJson(request.body()).object());
        contentTypes_.append(request.value("Content-Type"));
        return QHttpServerResponse(QHttpServerResponder::StatusCode::Ok);
    });
    // Port 0 lets the system choose a free port.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
    if (port_ == 0)
        qFatal("the report collector could not listen on 127.0.0.1");
}

QUrl ReportCollector::endpoint() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/report").arg(port_));
}

} // namespace tarnova::test
