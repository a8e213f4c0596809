/*
 * Shows real widgets while a WindowIcons object is alive and checks which of them end up with an
 * icon. No test calls the object: it acts on windows as they are shown, so each test creates it
 * before the first show() and keeps it until the checks are done. The checks look at the widget's
 * own icon, at the native window behind it and at the application-wide icon, which has to stay
 * unset.
 */
#include "app/WindowIcons.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

// Framed windows and alerts show the app's icon from their first showing; the windows that no
// window manager frames (the tray's icon window, the popup) never get one drawn for them.
class TestWindowIcons : public QObject {
    Q_OBJECT
private slots:
    void framedWindowsGetTheIconAsTheyFirstShow_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("hasIcon");
        QTest::newRow("window") << int(Qt::Window) << true;
        QTest::newRow("dialog") << int(Qt::Dialog) << true;
        QTest::newRow("window with its own title bar hints")
            << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) << true;
        QTest::newRow("popup (frameless tool)") << int(Qt::Tool | Qt::FramelessWindowHint) << false;
        QTest::newRow("tray icon window")
            << int(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint) << false;
        QTest::newRow("tooltip") << int(Qt::ToolTip) << false;
    }

    void framedWindowsGetTheIconAsTheyFirstShow()
    {
        QFETCH(int, flags);
        QFETCH(bool, hasIcon);
        const WindowIcons icons;
        QWidget window(nullptr, Qt::WindowFlags(flags));
        window.resize(120, 80);
        // Qt sets this attribute once setWindowIcon() has been called on the widget itself. It has
        // to be off here, or the check after show() would prove nothing.
        QVERIFY(!window.testAttribute(Qt::WA_SetWindowIcon));
        window.show();
        QCOMPARE(window.testAttribute(Qt::WA_SetWindowIcon), hasIcon);
        QCOMPARE(!window.windowIcon().isNull(), hasIcon);
        // A widget without an icon of its own falls back to the application's, so setting that one
        // would give the frameless windows an icon too.
        QVERIFY(QGuiApplication::windowIcon().isNull());
    }

    void anAlertBeforeAnyWindowShowsTheIcon()
    {
        const WindowIcons icons;
        QMessageBox box(QMessageBox::Information, QStringLiteral("라몽"),
                        QStringLiteral("라몽이 이미 실행 중이에요."));
        box.show();
        QVERIFY(!box.windowIcon().isNull());
        // The native window exists only once the box is shown, so this check has to follow show().
        QVERIFY(!box.windowHandle()->icon().isNull());
    }

    void aWindowsOwnIconIsKept()
    {
        const WindowIcons icons;
        QPixmap red(16, 16);
        red.fill(Qt::red);
        QWidget window;
        window.setWindowIcon(QIcon(red));
        // The cache key identifies the icon's data: an equal key after show() means the red icon
        // was not replaced.
        const qint64 own = window.windowIcon().cacheKey();
        window.show();
        QCOMPARE(window.windowIcon().cacheKey(), own);
    }
};

QTEST_MAIN(TestWindowIcons)
#include "tst_WindowIcons.moc"
