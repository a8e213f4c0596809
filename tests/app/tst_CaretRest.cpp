/*
 * Runs a CaretRest beside a line edit and checks it through resting(), the application-wide cursor
 * flash time and the field's actual repaints. Keys, clicks and focus events are the activity that
 * wakes it; quiet lets it rest, with the flash time at 0. That flash time is global, so the tests
 * rely on each CaretRest putting it back when it goes.
 */
#include "app/CaretRest.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Counts the field's repaints: a blinking caret repaints it every half flash time.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A focused field's caret blinks while the person types or clicks, stops blinking (and stops
// waking the app) once nobody has for a while, and blinks again at the next key.
class TestCaretRest : public QObject {
    Q_OBJECT
private slots:
    // A flash time of 200 ms toggles the caret about every 100 ms, so the 300 ms waits below leave
    // room for three repaints where two are required. It is also the value expected back after a
    // rest.
    void initTestCase() { QGuiApplication::styleHints()->setCursorFlashTime(200); }

    void theCaretRestsAfterAQuietSpellAndBlinksAgainAtTheNextKey()
    {
        const CaretRest rest(400ms);
        QLineEdit field;
        PaintCounter counter;
        field.installEventFilter(&counter);
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_A);

        QVERIFY(!rest.resting());
        counter.paints = 0;
        QTest::qWait(300);
        QVERIFY2(counter.paints >= 2, "the caret blinks while the person is typing");

        QTRY_VERIFY(rest.resting());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        // A repaint already on its way when the flash time fell to 0 can land in these 50 ms,
        // before the count that must stay at zero begins.
        QTest::qWait(50);
        counter.paints = 0;
        QTest::qWait(500);
        QCOMPARE(counter.paints, 0);

        QTest::keyClick(&field, Qt::Key_B);
        QVERIFY(!rest.resting());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 200);
        QCOMPARE(field.text(), QStringLiteral("ab"));
        counter.paints = 0;
        QTest::qWait(300);
        QVERIFY(counter.paints >= 2);
        QTRY_VERIFY(rest.resting());
    }

    void aClickOrAFocusChangeAlsoWakesIt()
    {
        const CaretRest rest(100ms);
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::mouseClick(&field, Qt::LeftButton);
        QTRY_VERIFY(rest.resting());
        QTest::mouseClick(&field, Qt::LeftButton);
        QVERIFY(!rest.resting());
        QTRY_VERIFY(rest.resting());
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(&field, &focus);
        QVERIFY(!rest.resting());
    }

    void leavingGivesTheDesktopItsFlashTimeBack()
    {
        {
            // The inner block destroys the CaretRest while it is still resting, so the value read
            // afterwards is what its destruction left, not what a key brought back.
            const CaretRest rest(50ms);
            QLineEdit field;
            QTest::keyClick(&field, Qt::Key_A);
            QTRY_VERIFY(rest.resting());
        }
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 200);
    }
};

QTEST_MAIN(TestCaretRest)
#include "tst_CaretRest.moc"
