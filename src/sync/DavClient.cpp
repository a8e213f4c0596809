/*
 * Sends one WebDAV request and blocks until its answer is in. An address passes refuse() before
 * the Authorization header is built into a request, and a redirect target passes the same check
 * before it is followed. The reply is then reduced to a DavReply: status 0 stands for no complete
 * answer, and an error text is set for certificate, password, connection and 5xx failures. Other
 * statuses, such as 404 or 409, get no error text, so callers must look at the status too.
 */
#include "sync/DavClient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isThisComputer(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString certificateError(const QUrl& url)
{
    return QStringLiteral("인증서를 믿을 수 없어요 (%1)").arg(url.host());
}

} // namespace

DavClient::DavClient(const QString& user, const QString& password, int timeoutMs)
    : m_authorization("Basic " + (user + u':' + password).toUtf8().toBase64())
    , m_timeoutMs(timeoutMs)
{
}

std::optional<QString> DavClient::refuse(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("서버 주소가 올바르지 않아요");
    if (url.scheme() == u"https")
        return std::nullopt;
    // The password travels with every request: in the clear only to this computer.
    if (url.scheme() == u"http" && isThisComputer(url.host()))
        return std::nullopt;
    return QStringLiteral("https 주소만 쓸 수 있어요 (이 컴퓨터의 서버는 http도 돼요)");
}

DavReply DavClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                         const Headers& headers)
{
    DavReply result;
    if (const auto refused = refuse(url)) {
        result.error = *refused;
        return result;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", m_authorization);
    request.setTransferTimeout(m_timeoutMs);
    // With this policy Qt holds each redirect until redirectAllowed() is emitted, which gives the
    // handler below its chance to abort.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    ++m_requests;
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    bool certificateFailed = false;
    // Only notes the failure. Since ignoreSslErrors() is not called, Qt still ends the connection.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&certificateFailed] { certificateFailed = true; });
    bool redirectRefused = false;
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, &redirectRefused](const QUrl& to) {
                         // A redirect may not lead the password to a place the address
                         // itself could not.
                         if (!DavClient::refuse(to)) {
                             emit reply->redirectAllowed();
                         } else {
                             redirectRefused = true;
                             reply->abort();
                         }
                     });
    // The nested loop makes the call synchronous, and it keeps the locals that the handlers
    // capture by reference alive while signals arrive.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If finished had already been emitted, nothing would be left to quit the loop.
    if (!reply->isFinished())
        loop.exec();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        result.body = reply->readAll();
    result.etag = reply->rawHeader("ETag");
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    // The connection broke or timed out after the status line: the body is not the whole
    // answer, so the answer is none.
    const bool connectionLost = error > QNetworkReply::NoError &&
                                error < QNetworkReply::ProxyConnectionRefusedError &&
                                !redirectRefused;
    // For example, a 207 whose body stops halfway becomes status 0, so no caller parses the part
    // that came.
    if (connectionLost)
        result.status = 0;
    // The certificate is tested first, because a failed handshake also leaves status 0 and would
    // otherwise be reported as a plain connection failure.
    if (certificateFailed || error == QNetworkReply::SslHandshakeFailedError)
        result.error = certificateError(url);
    else if (result.status == 401)
        result.error = QStringLiteral("비밀번호가 맞지 않아요");
    else if (result.status == 0)
        result.error = QStringLiteral("서버에 연결할 수 없어요");
    else if (result.status >= 500)
        result.error = QStringLiteral("서버에 문제가 있어요 (HTTP %1)").arg(result.status);
    return result;
}
