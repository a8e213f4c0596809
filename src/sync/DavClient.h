#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// One answer of the server. `error` is the Korean reason when no usable HTTP answer came
// (the connection, the certificate, the password); the status says the rest.
struct DavReply {
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QString error;
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// WebDAV requests over Qt Network, one at a time, each bounded in time. Only https, except a
// server on this computer; a certificate error fails the request and is never accepted.
class DavClient {
public:
    DavClient(const QString& user, const QString& password, int timeoutMs = 30000);

    // The Korean reason why this address is not used, or nothing when it may be.
    static std::optional<QString> refuse(const QUrl& url);

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    DavReply send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                  const Headers& headers = {});

    int requestsMade() const { return m_requests; }

private:
    QNetworkAccessManager m_network;
    QByteArray m_authorization;
    int m_timeoutMs;
    int m_requests = 0;
};
