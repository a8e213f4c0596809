// A TCP proxy between the helper and a real server that breaks one request of a sync on
// purpose: the connection dropped halfway through sending it, dropped or stalled halfway
// through its answer, or the request answered with 500 by the proxy itself. It can also answer
// some requests itself with a fixed answer (a server that says other things than this one) and
// keeps every request it saw. Everything else passes through untouched. HTTP/1.1 without
// pipelining, as Qt sends it.
#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <vector>

class FaultyProxy : public QObject {
public:
    enum class Fault { None, DropRequest, DropAnswer, StallAnswer, Answer500, Answer501 };

    explicit FaultyProxy(quint16 serverPort)
        : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_listener.nextPendingConnection())
                open(client);
        });
    }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_listener.serverPort());
    }

    // Break the `nth` request (from 1) whose head or body holds `needle`, counted from now;
    // `nth` 0 breaks every one.
    void breakRequest(const QByteArray& needle, int nth, Fault fault)
    {
        m_needle = needle;
        m_nth = nth;
        m_fault = fault;
        m_seen = 0;
        m_hit = false;
    }
    bool hit() const { return m_hit; }

    // Every request whose head or body holds `needle` is answered with `response` (a whole
    // HTTP answer) by the proxy; an empty response ends that.
    void answerWith(const QByteArray& needle, const QByteArray& response)
    {
        m_answerNeedle = needle;
        m_answer = response;
    }

    // How many requests holding `needle` went through the proxy since the last forget.
    int seen(const QByteArray& needle) const
    {
        return int(std::count_if(m_requests.begin(), m_requests.end(),
                                 [&](const QByteArray& r) { return r.contains(needle); }));
    }
    void forgetRequests() { m_requests.clear(); }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray fromClient; // not yet parsed into a whole request
        Fault answerFault = Fault::None;
        QByteArray answer; // held back while the answer's fault waits for its body
    };

    void open(QTcpSocket* client)
    {
        m_links.push_back(std::make_unique<Link>());
        Link* link = m_links.back().get();
        link->client = client;
        link->server = new QTcpSocket(this);
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { fromClient(*link); });
        connect(link->server, &QTcpSocket::readyRead, this, [this, link] { fromServer(*link); });
        connect(link->server, &QTcpSocket::connected, this, [this, link] { fromClient(*link); });
        auto close = [link] {
            if (link->client)
                link->client->disconnectFromHost();
            if (link->server)
                link->server->disconnectFromHost();
        };
        connect(client, &QTcpSocket::disconnected, this, close);
        connect(link->server, &QTcpSocket::disconnected, this, close);
        link->server->connectToHost(QHostAddress::LocalHost, m_serverPort);
    }

    static void abort(Link& link)
    {
        if (link.client)
            link.client->abort();
        if (link.server)
            link.server->abort();
    }

    // Whole requests out of the client's bytes: the head up to its blank line, then as many
    // body bytes as Content-Length says.
    void fromClient(Link& link)
    {
        link.fromClient += link.client->readAll();
        if (link.server->state() != QAbstractSocket::ConnectedState)
            return;
        for (;;) {
            const qsizetype headEnd = link.fromClient.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const qsizetype bodyLength =
                qMax<qsizetype>(0, contentLength(link.fromClient.left(headEnd)));
            const qsizetype total = headEnd + 4 + bodyLength;
            if (link.fromClient.size() < total)
                return;
            const QByteArray request = link.fromClient.left(total);
            link.fromClient.remove(0, total);
            m_requests.append(request);
            if (!m_answer.isEmpty() && request.contains(m_answerNeedle)) {
                link.client->write(m_answer);
                continue;
            }
            if (!request.contains(m_needle) || m_fault == Fault::None ||
                (++m_seen != m_nth && m_nth != 0)) {
                link.server->write(request);
                continue;
            }
            m_hit = true;
            switch (m_fault) {
            case Fault::DropRequest:
                link.server->write(request.left(headEnd + 4 + bodyLength / 2));
                link.server->flush();
                abort(link);
                return;
            case Fault::Answer500:
            case Fault::Answer501:
                link.client->write(m_fault == Fault::Answer500
                                       ? "HTTP/1.1 500 Internal Server Error\r\n"
                                       : "HTTP/1.1 501 Not Implemented\r\n");
                link.client->write("Content-Length: 0\r\nConnection: close\r\n\r\n");
                link.client->disconnectFromHost();
                return;
            default:
                link.answerFault = m_fault;
                link.server->write(request);
                break;
            }
        }
    }

    // The broken answer goes out as its head and half of its body, then the connection is
    // dropped or left hanging.
    void fromServer(Link& link)
    {
        const QByteArray bytes = link.server->readAll();
        if (link.answerFault == Fault::None) {
            link.client->write(bytes);
            return;
        }
        link.answer += bytes;
        const qsizetype headEnd = link.answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const qsizetype bodyLength = contentLength(link.answer.left(headEnd));
        const qsizetype bodyHere = link.answer.size() - headEnd - 4;
        // Wait for some of the body unless there is none (or it comes chunked).
        if (bodyHere == 0 && bodyLength != 0)
            return;
        const qsizetype body = bodyLength > 0 ? qMin(bodyHere, bodyLength / 2) : bodyHere / 2;
        link.client->write(link.answer.left(headEnd + 4 + body));
        link.client->flush();
        if (link.answerFault == Fault::DropAnswer)
            abort(link);
        else
            disconnect(link.server, nullptr, this, nullptr); // stalled: nothing more goes out
        link.answerFault = Fault::None;
    }

    static qsizetype contentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray l = line.trimmed().toLower();
            if (l.startsWith("content-length:"))
                return l.mid(15).trimmed().toLongLong();
        }
        return -1; // not said: chunked, or up to the end of the connection
    }

    quint16 m_serverPort;
    QTcpServer m_listener;
    QByteArray m_needle;
    int m_nth = 0;
    int m_seen = 0;
    Fault m_fault = Fault::None;
    bool m_hit = false;
    QByteArray m_answerNeedle;
    QByteArray m_answer;
    QList<QByteArray> m_requests;
    std::vector<std::unique_ptr<Link>> m_links;
};
