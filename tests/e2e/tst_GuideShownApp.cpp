// The real app with guides on screen: idle means idle, and a termination signal is answered
// at once, however large the guide in the file.
#include "DesktopHarness.h"
#include "RealApp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The process's user and system time so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, utime 14 and stime 15 of the whole line.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

QJsonObject guided(const QString& text, const QString& guide)
{
    return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {u"text"_s, text},
            {u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
            {u"done"_s, false},
            {u"guide"_s, guide},
            {u"guideState"_s, u"ready"_s}};
}

// Markdown on many lines, as a tool writes it.
QString guideOf(qsizetype size)
{
    return u"1. **단계**: `설정`에서 [안내](https://example.com/)를 따라 합니다.\n"_s
        .repeated(size / 48 + 1)
        .left(size);
}

} // namespace

class TestGuideShownApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X server (scripts/with-desktop.sh) and xdotool");
    }

    void idleWithGuidesShownAndQuickToTerminate()
    {
        RealApp app;
        // A guide as long as a tool may write, and one of megabytes from a hand-edited file.
        app.writeTodos({guided(u"보고서 정리"_s, guideOf(4000)),
                        guided(u"손으로 고친 파일"_s, guideOf(3'000'000))});
        QVERIFY(app.start());
        // The reminder window opens its rows' guides at once.
        QVERIFY(app.handOff({u"--remind-now"_s}));
        QVERIFY(!app.waitForWindow(u"^라몽$"_s).isEmpty());
        // Shown, laid out and painted: the start-up's own work is over, which nothing tells.
        QTest::qWait(1500);
        DesktopHarness::screenshot(u"guide-shown-reminder"_s);

        const qint64 before = cpuTicks(app.pid());
        QTest::qWait(3000);
        const qint64 spent = cpuTicks(app.pid()) - before;
        // A repaint loop keeps a core busy: 300 ticks in these 3 s. Idle is none; a tick or
        // two of the window manager's chatter is not a loop.
        QVERIFY2(spent <= 5, qPrintable(u"%1 clock ticks in 3 s of idling"_s.arg(spent)));

        QElapsedTimer answered;
        answered.start();
        QVERIFY(::kill(pid_t(app.pid()), SIGTERM) == 0);
        QVERIFY(QTest::qWaitFor([&] { return !app.isRunning(); }, 5000));
        qInfo("ended %lld ms after SIGTERM", answered.elapsed());
        // Tens of milliseconds on a quiet machine, the last save's flush included; a busy
        // disk can stretch that flush, a loop that never returns to the event loop cannot end.
        QVERIFY2(answered.elapsed() < 3000, qPrintable(u"%1 ms"_s.arg(answered.elapsed())));
        // Nothing of the file was lost on the way out.
        QCOMPARE(app.todos().size(), 2);
        QCOMPARE(app.todos().at(1).toObject().value(u"guide"_s).toString().size(), 3'000'000);
    }
};

QTEST_GUILESS_MAIN(TestGuideShownApp)
#include "tst_GuideShownApp.moc"
