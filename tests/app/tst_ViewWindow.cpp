#include "app/KeyGuard.h"
#include "app/ViewWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// A window that comes up on its own ignores the keys of its first moment, and a close asked
// for by the window manager in that moment; afterwards both work as usual.
class TestViewWindow : public QObject {
    Q_OBJECT
private slots:
    void aGuardedWindowIgnoresTheKeysOfItsFirstMoment()
    {
        QPushButton* confirm = nullptr;
        ViewWindow window(QStringLiteral("라몽"), QSize(300, 200), [&](QWidget* parent) {
            confirm = new QPushButton(QStringLiteral("확인"), parent);
            return confirm;
        });
        window.guardKeys();
        window.present();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pressed(confirm, &QPushButton::clicked);
        confirm->setFocus();

        QVERIFY(window.keysGuarded());
        QTest::keyClick(confirm, Qt::Key_Space);
        QCOMPARE(pressed.size(), 0);
        // As the window manager's close key arrives.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::sendEvent(&window, &close);
        QVERIFY(window.isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!window.keysGuarded(), 2 * KeyGuard::guardMs);
        QTest::keyClick(confirm, Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);

        // Each showing starts the moment again.
        window.hide();
        window.present();
        QVERIFY(window.keysGuarded());
        QTest::keyClick(confirm, Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);
    }

    void anUnguardedWindowTakesKeysAtOnce()
    {
        QPushButton* confirm = nullptr;
        ViewWindow window(QStringLiteral("라몽"), QSize(300, 200), [&](QWidget* parent) {
            confirm = new QPushButton(QStringLiteral("완료"), parent);
            return confirm;
        });
        window.present();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pressed(confirm, &QPushButton::clicked);
        QVERIFY(!window.keysGuarded());
        QTest::keyClick(confirm, Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);
    }
};

QTEST_MAIN(TestViewWindow)
#include "tst_ViewWindow.moc"
