/*
 * Drives a real GuideQueue against a Store on temporary files, with small shell scripts in place
 * of the AI tools, and checks what ends up in the to-do, in the saved file and in the scripts'
 * logs. Apart from the prompt test, each test builds a Rig, starts it with a provider and a
 * script, and puts to-dos into the store, whose requests the queue picks up. Scripts and tests
 * meet through files in the rig's folder: runs.log records runs, "started" says a tool is being
 * held, and "release" lets it go. The last tests destroy the queue or the store in mid-run.
 */
#include "TestFiles.h"
#include "TestPlatform.h"
#include "core/todos/Store.h"
#include "core/todos/TodoJson.h"
#include "core/tools/GuidePrompt.h"
#include "core/tools/GuideQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An upper bound for polling, not a delay: the QTRY macros return as soon as their condition
// holds.
constexpr int settleMs = 20000;

// Answers with the to-do text it was asked about and logs each run. A to-do whose text
// begins with "기다림" holds the tool until the test creates the file "release".
const QString guideTool = uR"(cat > @DIR@/prompt.txt
todo=$(sed -n 's/^할 일: //p' @DIR@/prompt.txt)
printf '%s\n' "$todo" >> @DIR@/runs.log
case "$todo" in
  기다림*) : > @DIR@/started
          while [ ! -e @DIR@/release ]; do sleep 0.05; done
          : > @DIR@/finished ;;
esac
printf '**%s**\n1. 하기\n' "$todo"
)"_s;

// A store on its own files, a queue wired to it, and stand-in tools in the same folder.
struct Rig {
    // Comes first because the settings take their path from it. Members are destroyed in reverse
    // order, so the folder is removed only after the queue, the store and the settings are gone.
    QTemporaryDir tmp;
    QSettings settings{tmp.filePath(u"settings.ini"_s), QSettings::IniFormat};
    // Declared before the queue, which works on a plain pointer to it, so that the queue is
    // destroyed first.
    std::unique_ptr<Store> store;
    std::unique_ptr<GuideQueue> queue;

    QString path(const QString& name) const { return tmp.filePath(name); }

    // Writes the body as tool.sh and returns its path, or an empty string if writing failed. @DIR@
    // is replaced by the bare folder path, without quotes, so scripts can use it directly in
    // redirections. A second call overwrites the first script.
    QString tool(const QString& body) const
    {
        const QString file = path(u"tool.sh"_s);
        const QByteArray text = QString(body).replace(u"@DIR@"_s, tmp.path()).toUtf8();
        return TestFiles::writeExecutable(file, "#!/bin/sh\n" + text) ? file : QString();
    }

    // Builds store and queue in the order they depend on each other. The limit is in seconds.
    void start(Provider provider, const std::optional<QString>& toolPath, double limit = 240)
    {
        // Provider and path go into the settings before the store exists. Without a toolPath the
        // path key stays unset, which is a case of its own in noConnectedTool.
        settings.setValue(u"provider"_s, rawValue(provider));
        if (toolPath)
            settings.setValue(u"providerPath"_s, *toolPath);
        // The store gets a fixed clock, so the date in a prompt is predictable: noon UTC on 29
        // March 2025, which is 21:00 on the same day in Seoul.
        store = std::make_unique<Store>(
            tmp.path(), &settings,
            StoreParts{nullptr,
                       [] { return QDateTime::fromString(u"2025-03-29T12:00:00Z"_s, Qt::ISODate); },
                       {}});
        newQueue(limit);
        // Must follow newQueue: to-dos loaded from the file as pending need a queue to be handed
        // to.
        store->enqueuePending();
    }
    // The queue takes its store's requests itself, as in the app.
    void newQueue(double limit = 240)
    {
        // The new queue is constructed before the assignment destroys the old one. A test that
        // wants no overlap resets the queue first.
        queue = std::make_unique<GuideQueue>(store.get(), TestPlatform::launcher());
        queue->setTimeLimit(limit);
    }

    // Adds a to-do that asks for a guide, so it is pending at once. The id is taken from the front
    // of the list, which relies on the store putting new to-dos first.
    QUuid add(const QString& text)
    {
        store->add(text, true, std::nullopt);
        return store->todos().first().id;
    }
    // Dereferences the lookup unchecked, as guide() does: the store must still exist and hold this
    // id.
    GuideState state(const QUuid& id) const { return store->todo(id)->guideState; }
    std::optional<QString> guide(const QUuid& id) const { return store->todo(id)->guide; }
    // One entry per logged run, in order. A missing log gives an empty list, so "nothing ran" and
    // "nothing ran yet" look alike; tests wait for some later event before they count.
    QStringList runs() const
    {
        QFile log(path(u"runs.log"_s));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Opening for writing is enough to create the file, and the scripts test only that it exists.
    // It stays there, so later held runs in the same rig pass straight through.
    void release() const { QFile(path(u"release"_s)).open(QIODevice::WriteOnly); }
};

// Looks through the names Linux keeps for each thread of this process. A thread that ends between
// the listing and the open is skipped. The kernel cuts names to 15 bytes; "ruk.guide" has nine and
// is matched whole.
bool threadNamed(const QString& name)
{
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toUtf8())
            return true;
    }
    return false;
}

} // namespace

// The home folder is a member because the environment points into it until the last test has run.
class TestGuideQueue : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The runner's working folder and search path come from these; keep them ours.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
    }

    void promptNamesTodayAndTheTodo()
    {
        // Starts on Monday to match dayOfWeek(), which runs from 1 to 7: a Saturday is 6, so index
        // 5, 토요일. Month and day carry no leading zero, so 29 March 2025 reads "2025년 3월 29일 토요일".
        static const QStringList weekdays{u"월요일"_s, u"화요일"_s, u"수요일"_s, u"목요일"_s,
                                          u"금요일"_s, u"토요일"_s, u"일요일"_s};
        const QDate today = QDate::currentDate();
        const QString prompt = GuidePrompt::forTodo(u"우유 사기"_s, today);
        const QString expected =
            u"오늘은 %1년 %2월 %3일 %4이야. 나는 아래 할 일을 메모해 뒀어.\n"
            "\n"
            "할 일: 우유 사기\n"
            "\n"
            "이 일을 실제로 처리하는 방법을 한국어로 간결하게 알려줘.\n"
            "- 첫 줄: 한 줄 요약 (굵게)\n"
            "- 그 다음: 바로 따라 할 수 있는 번호 단계 3~6개\n"
            "- 필요하면 링크, 명령어, 준비물, 예상 소요 시간을 넣어\n"
            "- 헤더(#) 없이, 전체 15줄 이내\n"
            "- 질문으로 되묻지 말고, 정보가 부족하면 가장 흔한 경우를 가정해서 답해\n"
            "- 파일을 만들거나 고치지 말고 답만 해"_s.arg(today.year())
                .arg(today.month())
                .arg(today.day())
                .arg(weekdays.at(today.dayOfWeek() - 1));
        // The whole text is compared, so any change of wording has to be made here as well.
        QCOMPARE(prompt, expected);
    }

    void guideIsWrittenSavedAndRunsOnItsOwnThread()
    {
        // Earlier queues' workers must be gone, so the one seen below is this test's own.
        QTRY_VERIFY_WITH_TIMEOUT(!threadNamed(u"ruk.guide"_s), settleMs);
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool));
        // Keeps the event loop running for a moment, so that a worker started by a queued call
        // would have shown up before the check.
        QTest::qWait(50);
        QVERIFY2(!threadNamed(u"ruk.guide"_s), "a worker started before any guide was asked");
        const QUuid id = rig.add(u"우유 사기"_s);
        QCOMPARE(rig.state(id), GuideState::pending);
        QTRY_VERIFY(threadNamed(u"ruk.guide"_s));

        QTRY_COMPARE_WITH_TIMEOUT(rig.state(id), GuideState::ready, settleMs);
        // The script's answer ends in a newline and the stored guide does not.
        QCOMPARE(rig.guide(id), std::optional(u"**우유 사기**\n1. 하기"_s));
        QFile prompt(rig.path(u"prompt.txt"_s));
        QVERIFY(prompt.open(QIODevice::ReadOnly));
        // Dated by the store's clock, a Saturday at noon UTC.
        QCOMPARE(QString::fromUtf8(prompt.readAll()),
                 GuidePrompt::forTodo(u"우유 사기"_s, QDate(2025, 3, 29)));
        const QList<Todo> onDisk = TodoFile(rig.store->dir()).load().todos;
        QCOMPARE(onDisk.first().guideState, GuideState::ready);
        QCOMPARE(onDisk.first().guide, rig.guide(id));
    }

    // The to-do is written to disk before the store exists, so its pending state can only come
    // from loading. Nothing calls add(): the enqueuePending() in start() is what brings it to the
    // queue.
    void pendingGuidesFromLastRunAreMadeAtStart()
    {
        Rig rig;
        Todo left;
        left.id = QUuid::createUuid();
        left.text = u"남은 일"_s;
        left.createdAt = QDateTime::currentDateTimeUtc();
        left.guideState = GuideState::pending;
        QDir().mkpath(rig.path(u"Ruk"_s));
        QFile file(rig.path(u"Ruk/todos.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodeTodoList({left}));
        file.close();

        rig.start(Provider::claude, rig.tool(guideTool));
        QTRY_COMPARE_WITH_TIMEOUT(rig.state(left.id), GuideState::ready, settleMs);
        QCOMPARE(rig.runs(), QStringList{u"남은 일"_s});
    }

    // The first to-do holds the tool, so the second is certainly still waiting when it is removed.
    // Once the third is ready, the queue has passed the removed one's place, and the log must show
    // just two runs.
    void deletedBeforeItsTurnStartsNoTool()
    {
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool));
        const QUuid first = rig.add(u"기다림 하나"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.path(u"started"_s)), settleMs);
        rig.store->remove(rig.add(u"지울 것"_s));
        rig.release();
        const QUuid last = rig.add(u"마지막"_s);

        QTRY_COMPARE_WITH_TIMEOUT(rig.state(last), GuideState::ready, settleMs);
        QCOMPARE(rig.state(first), GuideState::ready);
        QCOMPARE(rig.runs(), (QStringList{u"기다림 하나"_s, u"마지막"_s}));
    }

    // After a plain edit the to-do asks for no guide and must stay empty. When it is asked again
    // it is pending once more, exactly as before the edit, so the state alone cannot tell the old
    // run's answer from the new one.
    void editedWhileRunningGetsNothingFromThatRun_data()
    {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("edited") << false;
        QTest::newRow("edited and asked again") << true;
    }
    void editedWhileRunningGetsNothingFromThatRun()
    {
        QFETCH(bool, askedAgain);
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool));
        const QUuid id = rig.add(u"기다림 원래"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.path(u"started"_s)), settleMs);
        // The tool has already read the old text by now, since "started" is written after the
        // prompt was taken in.
        rig.store->edit(id, u"기다림 고침"_s, std::nullopt);
        if (askedAgain)
            rig.store->regenerate(id);
        rig.release();
        // Items run in order, so once this one is done the edited one was written back.
        const QUuid later = rig.add(u"나중"_s);

        QTRY_COMPARE_WITH_TIMEOUT(rig.state(later), GuideState::ready, settleMs);
        QCOMPARE(rig.store->todo(id)->text, u"기다림 고침"_s);
        if (askedAgain) {
            // The guide repeats the text its run was given, so this line proves which run it came
            // from. The new text also begins with "기다림", but "release" already exists and the
            // second run is not held.
            QCOMPARE(rig.state(id), GuideState::ready);
            QCOMPARE(rig.guide(id), std::optional(u"**기다림 고침**\n1. 하기"_s));
            QCOMPARE(rig.runs(), (QStringList{u"기다림 원래"_s, u"기다림 고침"_s, u"나중"_s}));
        } else {
            QCOMPARE(rig.state(id), GuideState::none);
            QVERIFY(!rig.guide(id));
            QCOMPARE(rig.runs(), (QStringList{u"기다림 원래"_s, u"나중"_s}));
        }
    }

    void enqueuedTwiceRunsOnce()
    {
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool));
        const QUuid id = rig.add(u"두 번"_s);
        // The store has already handed this to-do over inside add(), so this is the second request
        // for it. A second run would be logged before "나중", which is queued after it.
        rig.queue->enqueue(id);
        const QUuid later = rig.add(u"나중"_s);

        QTRY_COMPARE_WITH_TIMEOUT(rig.state(later), GuideState::ready, settleMs);
        QCOMPARE(rig.state(id), GuideState::ready);
        QCOMPARE(rig.runs(), (QStringList{u"두 번"_s, u"나중"_s}));
    }

    // The web and none rows have a runnable script configured, which shows that a path alone does
    // not connect a tool. The third row has a provider that could run one, but no path.
    void noConnectedTool_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<bool>("withPath");
        QTest::newRow("web") << Provider::web << true;
        QTest::newRow("none") << Provider::none << true;
        QTest::newRow("claude without path") << Provider::claude << false;
    }
    void noConnectedTool()
    {
        QFETCH(Provider, provider);
        QFETCH(bool, withPath);
        Rig rig;
        const QString tool = rig.tool(guideTool);
        rig.start(provider, withPath ? std::optional(tool) : std::nullopt);
        // A guide asked for earlier, while a tool was still connected.
        Todo todo;
        todo.id = QUuid::createUuid();
        todo.text = u"연결 끊김"_s;
        todo.createdAt = QDateTime::currentDateTimeUtc();
        todo.guideState = GuideState::pending;
        // Sets the pending to-do directly instead of going through add(), then hands it to the
        // queue by hand.
        rig.store->setTodos({todo});
        rig.queue->enqueue(todo.id);

        QTRY_COMPARE_WITH_TIMEOUT(rig.state(todo.id), GuideState::failed, settleMs);
        // The reason for a failure is stored as the guide itself, next to the failed state.
        QCOMPARE(rig.guide(todo.id),
                 std::optional(u"연결된 AI가 없어요. 설정에서 AI를 연결하세요."_s));
        QVERIFY(rig.runs().isEmpty());
    }

    // "guide" is the exact text expected in the to-do, for failures too, and "runs" is the number
    // of lines in the log.
    void failedRuns_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("guide");
        QTest::addColumn<GuideState>("state");
        QTest::addColumn<int>("runs");
        // Refuses only when --tools is among its arguments, so a second run without it succeeds.
        // "$*" joins the arguments into one line, which keeps the log at one line per run.
        const QString rejectsLeanOptions = uR"(cat > /dev/null
echo "$*" >> @DIR@/runs.log
for a in "$@"; do
  if [ "$a" = --tools ]; then echo "error: unknown option '--tools'" >&2; exit 1; fi
done
echo '두 번째 답'
)"_s;
        // Gives the same error whatever it is called with. For codex that error must become the
        // guide after a single run.
        const QString alwaysRejects = uR"(cat > /dev/null
echo "$*" >> @DIR@/runs.log
echo "error: unknown option '--tools'" >&2
exit 1
)"_s;
        QTest::newRow("claude retried without lean options")
            << Provider::claude << rejectsLeanOptions << 240.0 << u"두 번째 답"_s
            << GuideState::ready << 2;
        QTest::newRow("codex not retried")
            << Provider::codex << alwaysRejects << 240.0 << u"error: unknown option '--tools'"_s
            << GuideState::failed << 1;
        // Here the tool's own message is not passed on: the guide is a Korean hint on how to log
        // in.
        QTest::newRow("login") << Provider::claude
                               << u"cat > /dev/null\necho run >> @DIR@/runs.log\n"
                                  "echo 'Invalid API key · Please run /login' >&2\nexit 1\n"_s
                               << 240.0
                               << u"Claude Code 로그인이 필요해요. 설정 → AI 연결에서 로그인한 "
                                  "뒤, 우클릭 → 다시 만들기"_s
                               << GuideState::failed << 1;
        // exec turns the shell into sleep, so the process stopped at the limit is the sleeper
        // itself. Its 30 seconds are longer than settleMs, so a queue that ignored the half-second
        // limit would fail the wait.
        QTest::newRow("time-out") << Provider::gemini
                                  << u"echo run >> @DIR@/runs.log\nexec sleep 30\n"_s << 0.5
                                  << u"응답이 너무 오래 걸려서 멈췄어요."_s << GuideState::failed
                                  << 1;
    }
    void failedRuns()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, tool);
        QFETCH(double, limit);
        QFETCH(QString, guide);
        QFETCH(GuideState, state);
        QFETCH(int, runs);
        Rig rig;
        rig.start(provider, rig.tool(tool), limit);
        const QUuid id = rig.add(u"할 것"_s);

        // Waits for any end, not for the expected one, so a wrong outcome is reported by the
        // comparisons below and not as a time-out.
        QTRY_VERIFY_WITH_TIMEOUT(rig.state(id) != GuideState::pending, settleMs);
        QCOMPARE(rig.guide(id), std::optional(guide));
        QCOMPARE(rig.state(id), state);
        QCOMPARE(rig.runs().size(), runs);
        // Only the retried row has two runs. The second must have dropped the refused option.
        if (runs == 2)
            QVERIFY(!rig.runs().last().contains(u"--tools"_s));
    }

    // A guide is shown under its to-do and rewritten into the file on every save: a tool that
    // answers at length, or fails with long lines, leaves a guide of a few thousand characters.
    void longAnswerIsCutAtACharacter_data()
    {
        // Each round of the answer is five UTF-16 units: one for 가, two for the emoji, one for e
        // and one for the accent, whose UTF-8 bytes are cc 81. A cut at a fixed length can
        // therefore land inside a pair or before a mark. The failing tool writes one line of
        // 300,000 units to stderr.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<GuideState>("state");
        QTest::addColumn<QString>("start"); // of the guide
        // 300,000 characters of Korean, with an emoji pair and a letter with its mark to cut.
        QTest::newRow("answer")
            << u"cat > /dev/null\nawk 'BEGIN { for (i = 0; i < 100000; i++) printf \"가🙂e\\xcc\\x81\" }'\n"_s
            << GuideState::ready << u"가🙂e\u0301가"_s;
        QTest::newRow("failure")
            << u"cat > /dev/null\nawk 'BEGIN { for (i = 0; i < 100000; i++) printf \"오류 \" }' >&2\nexit 1\n"_s
            << GuideState::failed << u"오류 오류"_s;
    }

    void longAnswerIsCutAtACharacter()
    {
        QFETCH(QString, tool);
        QFETCH(GuideState, state);
        QFETCH(QString, start);
        Rig rig;
        rig.start(Provider::claude, rig.tool(tool));
        const QUuid id = rig.add(u"긴 답"_s);

        QTRY_VERIFY_WITH_TIMEOUT(rig.state(id) != GuideState::pending, settleMs);
        QCOMPARE(rig.state(id), state);
        const QString guide = rig.guide(id).value_or(QString());
        // size() counts UTF-16 units, and the closing "…" is part of the limit.
        QVERIFY2(guide.size() <= GuideQueue::maxGuideLength,
                 qPrintable(QString::number(guide.size())));
        // Stepping back to a whole character costs only a few units, so a guide much shorter than
        // the limit means that too much was cut.
        QVERIFY(guide.size() > GuideQueue::maxGuideLength - 10);
        QVERIFY(guide.startsWith(start));
        QVERIFY(guide.endsWith(u"…"_s));
        // This also guards the cut: half of an emoji pair has no UTF-8 form of its own.
        QCOMPARE(TodoFile(rig.store->dir()).load().todos.first().guide, rig.guide(id));
    }

    // "release" is never created here, so only the three-second limit can end the run.
    void destroyingWhileAToolRunsDoesNotWaitForIt()
    {
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool), 3);
        const QUuid id = rig.add(u"기다림 길게"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.path(u"started"_s)), settleMs);

        QElapsedTimer clock;
        clock.start();
        rig.queue.reset();
        // Two seconds lie below the run's limit of three, so a destructor that waited for the tool
        // would be caught.
        QVERIFY2(clock.elapsed() < 2000, "the destructor waited for the tool");

        // The abandoned run ends at its limit and must leave the to-do alone.
        QTest::qWait(3500);
        // The to-do stays pending, the state that enqueuePending() picks up at a later start.
        QCOMPARE(rig.state(id), GuideState::pending);
        rig.add(u"큐 없음"_s); // the store's hand-off sees the queue gone
    }

    void destroyingDuringARejectedLeanRunStartsNoSecond()
    {
        // Earlier queues' workers must be gone, so the one seen below is this test's own.
        QTRY_VERIFY_WITH_TIMEOUT(!threadNamed(u"ruk.guide"_s), settleMs);
        Rig rig;
        // Holds the lean run until the queue is gone and only then gives the error that normally
        // leads to a second run without --tools.
        rig.start(Provider::claude, rig.tool(uR"(cat > /dev/null
echo "$*" >> @DIR@/runs.log
: > @DIR@/started
while [ ! -e @DIR@/release ]; do sleep 0.05; done
echo "error: unknown option '--tools'" >&2
exit 1
)"_s));
        const QUuid id = rig.add(u"할 것"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.path(u"started"_s)), settleMs);
        // The queue must go before the release; the other way round, the second run could start
        // while the queue is still alive.
        rig.queue.reset();
        rig.release();
        // The let-go worker ends once it has decided about the plain run.
        QTRY_VERIFY_WITH_TIMEOUT(!threadNamed(u"ruk.guide"_s), settleMs);
        // With the worker's thread gone no further run can follow, so this count is final.
        QCOMPARE(rig.runs().size(), 1);
        QVERIFY(rig.runs().first().contains(u"--tools"_s));
        QCOMPARE(rig.state(id), GuideState::pending);
    }

    // No event loop runs between add() and reset(), so a worker that asks the main thread for its
    // to-do gets no answer. A destructor that simply joined the worker would hang here. How far
    // the worker gets depends on timing, hence the 20 rounds.
    void destroyingBeforeTheReadIsAnsweredDoesNotDeadlock()
    {
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool));
        for (int i = 0; i < 20; ++i) {
            // The worker may already be waiting on the main thread, which is busy right here.
            const QUuid id = rig.add(u"바로 종료 %1"_s.arg(i));
            rig.queue.reset();
            // Delivers what the abandoned worker may have posted, now that its queue is gone; the
            // to-do must not change.
            QCoreApplication::processEvents();
            QCOMPARE(rig.state(id), GuideState::pending);
            // Called without enqueuePending(), so the new queue does not take up the to-dos left
            // pending by earlier rounds.
            rig.newQueue();
        }
        // Fixed on purpose: none of the abandoned guides may run after all.
        QTest::qWait(200);
        QVERIFY(rig.runs().isEmpty());
    }

    // Reverses the usual order of destruction: the store goes while a tool runs, and the answer
    // comes back to a queue without one. From here on the rig's state() and guide() must not be
    // called.
    void queueOutlivingTheStoreLeavesItAlone()
    {
        Rig rig;
        rig.start(Provider::claude, rig.tool(guideTool));
        rig.add(u"기다림 저장소 없음"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.path(u"started"_s)), settleMs);
        rig.store.reset();
        rig.release();
        // "finished" shows only that the script has left its wait; it still has to print its
        // answer, which the queue then handles.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.path(u"finished"_s)), settleMs);
        QTest::qWait(300); // let the write-back arrive and find no store
        rig.queue->enqueue(QUuid::createUuid());
        // Fixed on purpose: an unknown to-do starts no run.
        QTest::qWait(100);
        QCOMPARE(rig.runs().size(), 1);
    }
};

// Supplies a QCoreApplication, and so an event loop, without needing a display. The class is
// declared in a .cpp file, so its moc code has to be included below it.
QTEST_GUILESS_MAIN(TestGuideQueue)
#include "tst_GuideQueue.moc"
