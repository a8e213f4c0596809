// A repeating reminder through the real app: typed in the popup, kept in the file, and done one
// week at a time.
#include "RealApp.h"
#include "TypedText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The app's visible popup (400×560), if shown.
QString popupOf(const RealApp& app)
{
    return visibleWindows(app.pid(), u"^라몽$"_s, QSize(400, 560)).value(0);
}

// The coming Monday at 10:00 local time (today's, while it is still ahead).
QDateTime nextMondayTen()
{
    const QDateTime now = QDateTime::currentDateTime();
    QDate day = now.date().addDays((8 - now.date().dayOfWeek()) % 7);
    if (QDateTime(day, QTime(10, 0)) <= now)
        day = day.addDays(7);
    return QDateTime(day, QTime(10, 0)).toUTC();
}

} // namespace

class TestRepeatApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X server (scripts/with-desktop.sh) and xdotool");
    }

    void weeklyReminderTypedThenDoneMovesAWeekOn()
    {
        RealApp app;
        QVERIFY(app.start());
        QVERIFY(app.handOff({u"--show-popover"_s}));
        QString popup;
        QTRY_VERIFY_WITH_TIMEOUT(!(popup = popupOf(app)).isEmpty(), 10000);
        xdotool({u"windowactivate"_s, u"--sync"_s, popup});
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getactivewindow"_s}), popup, 5000);

        const QDateTime monday = nextMondayTen();
        TypedText::type(u"매주 월요일 10시 회의"_s, 80);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(app.todos().size(), 1, 5000);
        QJsonObject todo = app.todos().first().toObject();
        // xdotool types each Hangul syllable through a spare key it remaps; say what arrived.
        QVERIFY2(todo[u"text"_s].toString() == u"회의"_s,
                 QJsonDocument(todo).toJson(QJsonDocument::Compact).constData());
        QCOMPARE(todo[u"repeat"_s].toString(), u"FREQ=WEEKLY;BYDAY=MO;BYHOUR=10;BYMINUTE=0"_s);
        QCOMPARE(QDateTime::fromString(todo[u"remindAt"_s].toString(), Qt::ISODate), monday);

        // Into the list and check it done with the keyboard, as a person would.
        xdotool({u"key"_s, u"Down"_s});
        xdotool({u"key"_s, u"space"_s});
        QTRY_VERIFY_WITH_TIMEOUT(
            QDateTime::fromString(app.todos().first()[u"remindAt"_s].toString(), Qt::ISODate) !=
                monday,
            5000);
        todo = app.todos().first().toObject();
        QCOMPARE(QDateTime::fromString(todo[u"remindAt"_s].toString(), Qt::ISODate),
                 monday.toLocalTime().addDays(7).toUTC());
        QCOMPARE(todo[u"done"_s].toBool(), false);
        QVERIFY(todo[u"repeat"_s].isString());
    }
};

QTEST_GUILESS_MAIN(TestRepeatApp)
#include "tst_RepeatApp.moc"
