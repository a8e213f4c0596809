/*
 * Turns connect links into questions for the user and, on a yes, into a connection test. open()
 * parses and queues the requests, next() takes them out one at a time, and ask() shows the alerts
 * and hands a confirmed path to the model. A tool search runs on the pool and comes back to the
 * main thread; until its request is answered, m_busy keeps a second pass over m_queue from
 * starting.
 */
#include "core/connect/ConnectLink.h"

#include "core/AppInfo.h"
#include "core/Handoff.h"
#include "core/connect/OnboardingModel.h"
#include "core/tools/ToolSearch.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The host as the link spells it; QUrl would fold its case, and only "connect" counts.
QString hostAsWritten(const QString& afterScheme)
{
    if (!afterScheme.startsWith(u"//"_s))
        return {};
    qsizetype end = 2;
    while (end < afterScheme.size() && !u"/?#"_s.contains(afterScheme[end]))
        ++end;
    // lastIndexOf() and indexOf() give -1 when there is no user part or port, and mid(0) and
    // left(-1) then keep the whole string. "//me@connect:80/x" becomes "me@connect:80", then
    // "connect:80", then "connect".
    QString authority = afterScheme.mid(2, end - 2);
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    return authority.left(authority.indexOf(u':'));
}

} // namespace

ConnectLink::ConnectLink(OnboardingModel* model, ConnectLinkUi* ui, TrustCheck trusted,
                         QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_ui(ui)
    , m_trusted(std::move(trusted))
{
}

std::optional<ConnectLink::Request> ConnectLink::parse(const QString& link)
{
    const qsizetype colon = link.indexOf(u':');
    const QString scheme = link.left(colon);
    if (colon < 0 || (scheme != u"ramong"_s && scheme != u"ruk"_s))
        return std::nullopt;
    if (hostAsWritten(link.mid(colon + 1)) != u"connect"_s)
        return std::nullopt;
    const QUrl url(link);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Of several items with one name only the first counts, even when it is empty.
    const QUrlQuery query(url);
    const std::optional<Provider> provider =
        providerFromRaw(query.queryItemValue(u"provider"_s, QUrl::FullyDecoded));
    if (!provider || !isCli(*provider))
        return std::nullopt;
    const QString path = query.queryItemValue(u"path"_s, QUrl::FullyDecoded);
    return Request{*provider, path.isEmpty() ? std::nullopt : std::optional<QString>(path)};
}

QString ConnectLink::confirmMessage(Provider provider)
{
    return displayName(provider) + u"에 연결할까요?"_s;
}

QString ConnectLink::confirmText(const QString& path)
{
    return AppInfo::name() + u"이 할 일마다 아래 프로그램을 실행해 처리 방법을 받아옵니다.\n\n"_s +
           path;
}

QString ConnectLink::notFoundMessage(Provider provider)
{
    return displayName(provider) + u"을(를) 찾지 못했어요"_s;
}

QString ConnectLink::notFoundText()
{
    return u"설치 후 다시 시도하세요."_s;
}

void ConnectLink::open(const QStringList& links)
{
    qsizetype dropped = 0;
    // Only waiting requests count towards the limit and as duplicates; the one being asked about
    // has already left the queue. Seven different links opened while idle fill the five places and
    // leave dropped at 2, because next() runs after the loop.
    for (const QString& link : links) {
        const std::optional<Request> request = parse(link);
        if (!request || m_queue.contains(*request))
            continue;
        if (m_queue.size() < maxQueued)
            m_queue.append(*request);
        else
            ++dropped;
    }
    if (dropped > 0)
        qWarning().noquote() << QStringLiteral("%1: 연결 링크가 너무 많아 %2개를 무시했어요.")
                                    .arg(AppInfo::name())
                                    .arg(dropped);
    next();
}

void ConnectLink::next()
{
    // Also true while an alert waits for its answer, so links arriving then wait their turn.
    if (m_busy)
        return;
    m_busy = true;
    // ask() blocks on its alert; an open() during that time only appends, and this loop then picks
    // the new links up.
    while (!m_queue.isEmpty()) {
        const Request request = m_queue.takeFirst();
        const Provider provider = request.provider;
        if (request.path && acceptsTrusted(provider, *request.path, m_trusted)) {
            ask(provider, request.path);
            continue;
        }
        // A path from the link that does not pass is replaced by our own search, which may
        // wait on the login shell and so runs off the main thread.
        Handoff::toPool(
            [self = QPointer<ConnectLink>(this), search = m_model->toolSearch(), provider] {
                // This runs on the pool with its own copy of the search; `self` is looked at only
                // back on the main thread.
                const std::optional<QString> path = search(provider);
                Handoff::toMain([self, provider, path] {
                    if (!self)
                        return;
                    self->ask(provider, path);
                    // The flag stayed set across the search. Unless it is cleared first, next()
                    // would return at once and the queue would stall.
                    self->m_busy = false;
                    self->next();
                });
            });
        return;
    }
    // Also reached when open() had nothing usable to add, so idle() can come without an alert.
    m_busy = false;
    emit idle();
}

void ConnectLink::ask(Provider provider, const std::optional<QString>& path)
{
    m_ui->showOnboarding();
    if (!path) {
        m_ui->notFound(notFoundMessage(provider), notFoundText());
        return;
    }
    // connect() only starts the test, so the next link may be asked about before this result is
    // in.
    if (m_ui->confirm(confirmMessage(provider), confirmText(*path)))
        m_model->connect(provider, *path);
}
