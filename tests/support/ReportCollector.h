#pragma once

#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QUrl>

namespace tarnova::test {

// A report endpoint on 127.0.0.1 that keeps every JSON document posted to it.
class ReportCollector {
public:
    ReportCollector();

    // The address to post reports to.
    QUrl endpoint() const;
    const QList<QJsonObject>& documents() const { return documents_; }
    const QList<QByteArray>& contentTypes() const { return contentTypes_; }

private:
    QHttpServer server_;
    quint16 port_ = 0;
    QList<QJsonObject> documents_;
    QList<QByteArray> contentTypes_;
};

} // namespace tarnova::test
