#include "DesktopHarness.h"
#include "RealApp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using DesktopHarness::output;

// An IBus daemon with the Hangul engine answers on this desktop, started for it.
bool hangulEngineReady()
{
    if (qEnvironmentVariableIsEmpty("RUK_DESKTOP_IBUS") || qEnvironmentVariableIsEmpty("DISPLAY") ||
        !QFileInfo::exists(qEnvironmentVariable("IBUS_ADDRESS_FILE")))
        return false;
    const auto engines = output(u"ibus"_s, {u"list-engine"_s});
    return engines && engines->contains("hangul");
}

} // namespace

// Typing through a real Hangul input method into the real app, as a Korean user does.
class TestHangulInput : public QObject {
    Q_OBJECT
private slots:
    void twoSetKeysAddOneComposedTodo_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // Minutes to the reminder the phrase asks for; negative for none.
        QTest::addColumn<int>("reminderMinutes");
        // The last syllable is still being composed when Return comes.
        QTest::newRow("전화하기") << u"wjsghkgkrl"_s << u"전화하기"_s << -1;
        // Blanks commit the syllable before them; digits pass the engine by.
        QTest::newRow("10분 뒤 전화하기") << u"10qns enl wjsghkgkrl"_s << u"전화하기"_s << 10;
    }

    void twoSetKeysAddOneComposedTodo()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, reminderMinutes);
        for (const QString& program : {u"ibus-daemon"_s, u"xdotool"_s, u"Xvfb"_s})
            if (QStandardPaths::findExecutable(program).isEmpty())
                QSKIP(qPrintable(program + u" is not installed (scripts/deps.sh)"_s));
        if (!hangulEngineReady())
            RUK_RERUN_INSIDE(u"with-desktop.sh"_s, {u"--ibus"_s},
                             "the IBus daemon with the Hangul engine did not start");

        RealApp app;
        QVERIFY(app.isValid());
        // Qt's input context finds the daemon only through the address file in the home.
        const QString bus = app.home() + u"/.config/ibus/bus/"_s;
        const QString addressFile = qEnvironmentVariable("IBUS_ADDRESS_FILE");
        QVERIFY(QDir().mkpath(bus));
        QVERIFY(QFile::copy(addressFile, bus + QFileInfo(addressFile).fileName()));
        app.environment().insert(u"QT_IM_MODULE"_s, u"ibus"_s);
        QVERIFY(app.start());

        QVERIFY(app.handOff({u"--show-popover"_s}));
        QString popup;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(popup = visibleWindows(app.pid(), {}, QSize(400, 560)).value(0)).isEmpty(), 10000);
        QVERIFY(output(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, popup}));
        QVERIFY(output(u"ibus"_s, {u"engine"_s, u"hangul"_s}));

        QVERIFY(output(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"80"_s, keys}));
        const QString shot = QString(keys).replace(u' ', u'-');
        DesktopHarness::screenshot(u"hangul-typed-"_s + shot);
        const QDateTime returned = QDateTime::currentDateTimeUtc();
        QVERIFY(output(u"xdotool"_s, {u"key"_s, u"Return"_s}));

        QTRY_VERIFY_WITH_TIMEOUT(!app.todos().isEmpty(), 10000);
        // A second commit of the composed syllable would come a moment later.
        QTest::qWait(1000);
        DesktopHarness::screenshot(u"hangul-added-"_s + shot);
        const QJsonArray todos = app.todos();
        QCOMPARE(todos.size(), 1);
        QCOMPARE(todos.first()[u"text"_s].toString(), text);
        QCOMPARE(todos.first()[u"done"_s].toBool(), false);
        const QJsonValue remindAt = todos.first()[u"remindAt"_s];
        if (reminderMinutes < 0) {
            QVERIFY(remindAt.isUndefined());
            return;
        }
        // Counted from the moment of Return; the file keeps whole seconds.
        const QDateTime due = QDateTime::fromString(remindAt.toString(), Qt::ISODate);
        QVERIFY2(due.isValid(), qPrintable(remindAt.toString()));
        const qint64 seconds = returned.secsTo(due);
        QVERIFY2(qAbs(seconds - reminderMinutes * 60) <= 5, qPrintable(remindAt.toString()));
    }
};

QTEST_GUILESS_MAIN(TestHangulInput)
#include "tst_HangulInput.moc"
