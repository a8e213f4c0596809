/*
 * Carries out the account commands, each ending in an exit status and lines to print. connect
 * checks its input, takes the lock, finds the home, lets pick choose a list, and stores the
 * password before the account. sync reads that account back, fetches the password under the same
 * server and user, and leaves the exchange to syncOnce. disconnect removes what the other two
 * stored. These three hold the same lock file in the data folder, while lists and status run
 * without it. sync records its result in a status file, which status later reports.
 */
#include "sync/AccountCommands.h"

#include "core/sync/SyncState.h"
#include "platform/FileMover.h"
#include "sync/CalDav.h"
#include "sync/DavClient.h"
#include "sync/LocalTodos.h"
#include "sync/SecretStore.h"
#include "sync/SyncAccount.h"
#include "sync/SyncRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>
#include <memory>

namespace {

CommandResult failed(const QString& line)
{
    return {1, {line}};
}

QString statePath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("sync-state.json"));
}

// One account command at a time per data folder: two syncs at once would both write the
// sync state, and a disconnect in the middle of a sync would leave half of one behind.
std::unique_ptr<QLockFile> holdRun(const QString& dataDir, int waitMs)
{
    // The lock is released when the QLockFile is destroyed, so the caller has to keep the returned
    // pointer for as long as it works on the folder. Null means the wait ran out.
    auto lock = std::make_unique<QLockFile>(QDir(dataDir).filePath(QStringLiteral("sync.lock")));
    if (!lock->tryLock(waitMs))
        return nullptr;
    return lock;
}

const QString busy = QStringLiteral("다른 동기화가 아직 끝나지 않았어요. 잠시 뒤에 다시 해 주세요");

// The address a person typed, or the Korean reason it cannot be one.
std::optional<QString> checkAddress(const QString& text, QUrl& url)
{
    // Strict mode rejects a malformed address instead of repairing it. "dav.example.com" alone
    // parses as a path with neither scheme nor host, and is refused below.
    url = QUrl(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"https" && url.scheme() != u"http"))
        return QStringLiteral("서버 주소가 올바르지 않아요: %1 (예: https://dav.example.com/)")
            .arg(text);
    // A password in the address would end up in the account file and in process lists.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("서버 주소에 사용자 이름이나 비밀번호를 넣지 말아 주세요");
    // An empty result means the address is accepted, with url already filled in for the caller.
    return DavClient::refuse(url);
}

QString quotedNames(const QList<CalDav::TaskList>& lists)
{
    QStringList names;
    for (const CalDav::TaskList& list : lists)
        names.append(QStringLiteral("‘%1’").arg(list.name));
    return names.join(QStringLiteral(", "));
}

bool hasOwnList(const QList<CalDav::TaskList>& lists)
{
    return std::any_of(lists.begin(), lists.end(), [](const CalDav::TaskList& list) {
        return list.name == CalDav::ownListName();
    });
}

// The list --connect takes, or that a new one of our own is to be made, or why neither.
struct Pick {
    // Exactly one outcome is set: a list, makeOwn or an error. The caller tests error first, since
    // an empty list otherwise means that a new one is to be made.
    std::optional<CalDav::TaskList> list;
    bool makeOwn = false;
    int status = 0; // AccountCommands' exit status when neither
    QString error;
};

Pick pick(const CalDav::Home& home, const AccountCommands::ListChoice& choice)
{
    const QList<CalDav::TaskList>& lists = home.lists;
    if (choice.wanted.isEmpty()) {
        if (lists.isEmpty())
            return {std::nullopt, true, 0, {}};
        // A single list is taken without asking, whatever its name.
        if (lists.size() == 1)
            return {lists.first(), false, 0, {}};
        // Several: a person says which, never a guess.
        const bool offerNew = !hasOwnList(lists);
        if (choice.ask) {
            if (const std::optional<qsizetype> chosen = choice.ask(lists, offerNew)) {
                // With three lists, 0 to 2 choose one of them and 3 asks for a new one, which
                // counts only if it was offered. Another number, like no answer at all, ends in
                // choiceNeeded below.
                if (*chosen >= 0 && *chosen < lists.size())
                    return {lists.at(*chosen), false, 0, {}};
                if (*chosen == lists.size() && offerNew)
                    return {std::nullopt, true, 0, {}};
            }
        }
        return {
            std::nullopt, false, AccountCommands::choiceNeeded,
            QStringLiteral("이 서버에 할 일 목록이 여러 개 있어요 (%1). 동기화할 목록을 "
                           "이름으로 정해 주세요: ramong --sync-setup URL USER --sync-list 이름")
                .arg(quotedNames(lists))};
    }
    // An address first (what the app passes), then a name (what a person types).
    QUrl address = home.url.resolved(QUrl(choice.wanted.trimmed()));
    // The collections in home.lists end in a slash, so the wanted address needs one too before
    // paths are compared. With a home at /cal/, "tasks" becomes /cal/tasks/.
    if (!address.path().endsWith(u'/'))
        address.setPath(address.path() + u'/');
    QList<CalDav::TaskList> named;
    for (const CalDav::TaskList& list : lists) {
        if (list.collection.path() == address.path() && list.collection.host() == address.host() &&
            list.collection.port() == address.port())
            return {list, false, 0, {}};
        // Only collected for now: a later list may still match by address, which wins over a name,
        // and two lists of one name must not be settled by their order.
        if (list.name == choice.wanted.trimmed())
            named.append(list);
    }
    if (named.size() == 1)
        return {named.first(), false, 0, {}};
    if (named.size() > 1) {
        QStringList paths;
        for (const CalDav::TaskList& list : named)
            paths.append(list.collection.path());
        return {std::nullopt, false, 1,
                QStringLiteral("‘%1’라는 목록이 여러 개 있어요. 주소로 정해 주세요: %2")
                    .arg(choice.wanted.trimmed(), paths.join(QStringLiteral(", ")))};
    }
    // Reached only when no list matched by address or name, so asking for the app's own name can't
    // produce a second list beside one already there.
    if (choice.wanted.trimmed() == CalDav::ownListName())
        return {std::nullopt, true, 0, {}};
    return {std::nullopt, false, 1,
            lists.isEmpty()
                ? QStringLiteral("‘%1’ 목록이 없어요. 이 서버에는 할 일 목록이 아직 없어요")
                      .arg(choice.wanted.trimmed())
                : QStringLiteral("‘%1’ 목록이 없어요. 이 서버의 목록: %2")
                      .arg(choice.wanted.trimmed(), quotedNames(lists))};
}

} // namespace

namespace AccountCommands {

CommandResult connect(const QString& dataDir, const QString& address, const QString& user,
                      const QString& password, int timeoutMs, const FileMover& mover,
                      const ListChoice& choice)
{
    QUrl server;
    if (const std::optional<QString> refusal = checkAddress(address, server))
        return failed(*refusal);
    if (user.trimmed().isEmpty())
        return failed(QStringLiteral("사용자 이름이 비어 있어요"));
    if (password.isEmpty())
        return failed(QStringLiteral("비밀번호가 비어 있어요. 표준 입력으로 한 줄 넣어 주세요"));
    if (!QDir().mkpath(dataDir))
        return failed(QStringLiteral("데이터 폴더(%1)를 만들 수 없어요").arg(dataDir));
    // Held until connect returns, so the network requests and the writes below all happen under
    // the lock.
    const auto run = holdRun(dataDir, timeoutMs);
    if (!run)
        return failed(busy);
    // Server text and user together are the key of the password. sync and disconnect rebuild it
    // from the account file, so all of them have to form it in the same way.
    const SecretStore secret(dataDir, server.toString(), user);
    // Asked before the first request to the server, so that no list is made there for a password
    // that can't be stored here.
    if (const QString missing = SecretStore::unavailable(); !missing.isEmpty())
        return failed(missing);

    DavClient client(user, password, timeoutMs);
    const CalDav::Home home = CalDav::findHome(client, server);
    if (!home.error.isEmpty())
        return failed(home.error);
    // An error stops here, before anything is made or stored. The status is passed on rather than
    // fixed at 1, so that choiceNeeded reaches the caller.
    const Pick picked = pick(home, choice);
    if (!picked.error.isEmpty())
        return {picked.status, {picked.error}};
    // A chosen list needs no further request. Without one, pick has asked for a new list, and this
    // is the first step that changes something on the server.
    const CalDav::Found found =
        picked.list ? CalDav::Found{picked.list->collection, picked.list->name, false, {}}
                    : CalDav::makeOwnList(client, home);
    if (!found.error.isEmpty())
        return failed(found.error);
    // The password goes in before the account file, so that a written account has its password in
    // place. If writing the account then fails, the password is taken out again.
    if (const QString error = secret.store(password); !error.isEmpty())
        return failed(error);

    // Has to be read before the write below replaces it, because the old server and user are
    // needed to find the old password.
    const SyncAccountRead before = SyncAccount::read(dataDir);
    const SyncAccount account{server, user, found.collection, found.name};
    if (!account.write(dataDir, mover)) {
        secret.remove();
        return failed(QStringLiteral("동기화 계정을 %1에 저장하지 못했어요").arg(dataDir));
    }
    // The password of an account this one replaced is not left behind in the keyring.
    if (before.account && (before.account->server != server || before.account->user != user))
        SecretStore(dataDir, before.account->server.toString(), before.account->user).remove();
    // The state of another list is no base for this one; the next sync starts on the chosen
    // list rather than finding one again.
    const std::optional<SyncState> state = SyncState::decode(readWholeFile(statePath(dataDir)));
    // A missing or undecodable state is treated like that of another list. Connecting again to the
    // same collection keeps the state, and with it the base for the next sync.
    if (!state || QUrl(state->collection) != found.collection) {
        SyncState fresh;
        fresh.collection = found.collection.toString(QUrl::FullyEncoded);
        mover.replace(statePath(dataDir), fresh.encode());
    }
    // The last result belongs to the connection before this one; left in place, status would show
    // it for the new account.
    QFile::remove(SyncStatus::path(dataDir));
    const QString where = QStringLiteral("%1@%2").arg(user, server.host());
    return {0,
            {found.created
                 ? QStringLiteral("'%1' 목록을 새로 만들고 연결했어요 (%2)")
                       .arg(account.listName, where)
                 : QStringLiteral("'%1' 목록에 연결했어요 (%2)").arg(account.listName, where)}};
}

CommandResult lists(const QString& address, const QString& user, const QString& password,
                    int timeoutMs)
{
    QUrl server;
    if (const std::optional<QString> refusal = checkAddress(address, server))
        return failed(*refusal);
    if (user.trimmed().isEmpty())
        return failed(QStringLiteral("사용자 이름이 비어 있어요"));
    DavClient client(user, password, timeoutMs);
    const CalDav::Home home = CalDav::findHome(client, server);
    if (!home.error.isEmpty())
        return failed(home.error);
    // A home without lists still gives a valid answer, {"lists":[]}, with exit status 0.
    QJsonArray found;
    for (const CalDav::TaskList& list : home.lists)
        found.append(
            QJsonObject{{QStringLiteral("href"), list.collection.toString(QUrl::FullyEncoded)},
                        {QStringLiteral("name"), list.name}});
    return {0,
            {QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("lists"), found}})
                                   .toJson(QJsonDocument::Compact))}};
}

CommandResult sync(const QString& dataDir, int timeoutMs, const FileMover& mover)
{
    const SyncAccountRead read = SyncAccount::read(dataDir);
    // No account and no error means nothing was ever connected, and no status file is written. An
    // account file that can't be read does carry an error, and goes on below to be recorded as a
    // failed sync.
    if (!read.account && read.error.isEmpty())
        return {noAccount,
                {QStringLiteral("연결된 동기화 계정이 없어요. 먼저 ramong --sync-setup으로 "
                                "연결해 주세요")}};
    // Waits up to twice the request timeout: 30000 ms allows a minute.
    const auto run = holdRun(dataDir, 2 * timeoutMs);
    if (!run)
        return failed(busy);
    // The first two branches below only set the message, so a fresh outcome has to count as not
    // ok.
    SyncOutcome outcome;
    int requests = 0;
    if (!read.account) {
        outcome.message = read.error;
    } else if (const SecretStore::Read secret =
                   SecretStore(dataDir, read.account->server.toString(), read.account->user).read();
               !secret.password) {
        outcome.message = secret.error;
    } else {
        // secret is declared in the else-if condition and is still in scope here, where its
        // password is known to be present.
        DavClient client(read.account->user, *secret.password, timeoutMs);
        outcome = syncOnce(dataDir, read.account->server, client, mover,
                           CalDav::TaskList{read.account->collection, read.account->listName});
        // Read while the client still exists; the count is needed for the summary after this
        // block.
        requests = client.requestsMade();
    }
    // The notices come first and the summary is appended after them, because the last line is the
    // one that tells how the sync went.
    CommandResult result{outcome.ok ? 0 : 1, outcome.notices};
    if (outcome.ok)
        result.lines.append(QStringLiteral("%1 (보냄 %2, 지움 %3, 요청 %4)")
                                .arg(outcome.message, QString::number(outcome.uploaded),
                                     QString::number(outcome.removed), QString::number(requests)));
    else
        result.lines.append(outcome.message);
    // Written for failures as well, so status can show why the last sync didn't work. Failing to
    // write it adds a line but leaves the exit status alone.
    const SyncStatus status{QDateTime::currentDateTimeUtc(), outcome.ok, outcome.message};
    if (!status.write(dataDir, mover))
        result.lines.append(QStringLiteral("동기화 결과를 %1에 적지 못했어요").arg(dataDir));
    return result;
}

CommandResult status(const QString& dataDir)
{
    const SyncAccountRead read = SyncAccount::read(dataDir);
    const std::optional<SyncStatus> last = SyncStatus::read(dataDir);
    QJsonObject object{{QStringLiteral("connected"), bool(read.account)}};
    if (read.account) {
        object.insert(QStringLiteral("server"), read.account->server.toString());
        object.insert(QStringLiteral("user"), read.account->user);
        object.insert(QStringLiteral("list"), read.account->listName);
    }
    // Without a recorded sync, lastSync and ok are JSON null rather than missing, so the object
    // keeps these keys in every case.
    object.insert(QStringLiteral("lastSync"),
                  last ? QJsonValue(last->time.toUTC().toString(Qt::ISODate)) : QJsonValue());
    object.insert(QStringLiteral("ok"), last ? QJsonValue(last->ok) : QJsonValue());
    // An unreadable account file takes precedence over the last sync's message; with neither, the
    // value is null.
    object.insert(QStringLiteral("message"), !read.error.isEmpty() ? QJsonValue(read.error)
                                             : last                ? QJsonValue(last->message)
                                                                   : QJsonValue());
    return {0, {QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))}};
}

CommandResult disconnect(const QString& dataDir)
{
    // Takes no timeout from the caller and waits up to a minute for a running sync to end.
    const auto run = holdRun(dataDir, 60000);
    if (!run)
        return failed(busy);
    // Read before the files are deleted, because the server and user in it are the key to the
    // password. With no account and no read error there is no password to remove, which counts as
    // gone.
    const SyncAccountRead read = SyncAccount::read(dataDir);
    // A damaged account file no longer says under which key the password lies.
    const bool passwordGone =
        read.account
            ? SecretStore(dataDir, read.account->server.toString(), read.account->user).remove()
            : read.error.isEmpty();
    // The files go even when the password could not be removed; only the message differs. A file
    // that doesn't exist is no error, so disconnecting twice also ends with status 0.
    for (const QString& path :
         {SyncAccount::path(dataDir), statePath(dataDir), SyncStatus::path(dataDir)})
        QFile::remove(path);
    return {0,
            {passwordGone
                 ? QStringLiteral("동기화 연결을 끊었어요. 할 일은 이 컴퓨터에 그대로 있어요")
                 : QStringLiteral("동기화 연결을 끊었어요. 보관함의 비밀번호는 지우지 "
                                  "못했어요")}};
}

} // namespace AccountCommands
