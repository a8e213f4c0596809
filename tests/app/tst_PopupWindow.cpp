/*
 * Checks where the popup is placed, when it closes and how its window looks. Placement is tested
 * as pure geometry, from rectangles alone, while the closing tests show real windows and wait for
 * the window system to expose or activate them. Those waits matter: a focus change can be judged
 * only once the window before it was really active.
 */
#include "app/PopupWindow.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

class TestPopupWindow : public QObject {
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");

        // The expected points fit a popup 400 wide and 560 high that keeps 4 pixels from the icon
        // and is then moved into the available area.
        const QRect screen(0, 0, 1280, 800);
        // Centred it would run past the right edge, so x is 1280 - 400 = 880; y is 1 + 22 + 4 =
        // 27.
        QTest::newRow("tray at the top right: under it, pushed left into the work area")
            << QRect(1257, 1, 22, 22) << screen << QRect(0, 24, 1280, 776) << QPoint(880, 27);
        // QRect::center() rounds down: (600 + 623) / 2 = 611, and 611 - 200 = 411.
        QTest::newRow("icon in the middle of a top panel: centred under it")
            << QRect(600, 0, 24, 24) << screen << QRect(0, 24, 1280, 776) << QPoint(411, 28);
        // Below the icon there is no room, so the popup ends 4 pixels above it: 780 - 4 - 560 =
        // 216.
        QTest::newRow("bottom panel: above the icon")
            << QRect(600, 780, 24, 20) << screen << QRect(0, 0, 1280, 776) << QPoint(411, 216);
        QTest::newRow("cursor in the top left corner: kept on the screen")
            << QRect(5, 5, 1, 1) << screen << QRect(0, 0, 1280, 800) << QPoint(0, 10);
        // Neither side of the icon has 560 free pixels. Starting below it at 328 would end at 888,
        // so the popup moves up to 800 - 560 = 240.
        QTest::newRow("left panel: in the work area beside it, as low as fits")
            << QRect(2, 300, 24, 24) << screen << QRect(30, 0, 1250, 800) << QPoint(30, 240);
        QTest::newRow("second screen to the right: kept on that screen")
            << QRect(3000, 2, 20, 20) << QRect(1280, 0, 1920, 1080) << QRect(1280, 0, 1920, 1080)
            << QPoint(2800, 26);
        // With 476 pixels available for 560, one end must stick out. Aligning the bottom would
        // give 500 - 560 = -60, so the top edge at 24 wins.
        QTest::newRow("screen lower than the popup: its top stays reachable")
            << QRect(700, 2, 20, 20) << QRect(0, 0, 1024, 500) << QRect(0, 24, 1024, 476)
            << QPoint(509, 24);
    }

    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        const QRect placed =
            PopupWindow::placement(anchor, PopupWindow::popupSize, screen, available);
        QCOMPARE(placed.topLeft(), topLeft);
        // Placement moves the popup but never shrinks it, even where it is taller than the work
        // area.
        QCOMPARE(placed.size(), PopupWindow::popupSize);
    }

    void aClickRightAfterClosingDoesNotReopen()
    {
        PopupWindow popup(PopupWindow::Kind::popup);
        QVERIFY(!popup.justClosed());
        popup.popUp(QRect(100, 0, 20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QSignalSpy closed(&popup, &PopupWindow::closed);
        QTest::keyClick(&popup, Qt::Key_Escape);
        QVERIFY(!popup.isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(popup.justClosed());
        // The guard runs out by itself after a while; twice its length leaves slack for a slow
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(!popup.justClosed(), 2 * PopupWindow::reopenGuardMs);
    }

    // The focus going to its own dialog keeps the popup; going to another window of the app
    // (a reminder coming up) closes it, as a click elsewhere would have found it stuck open.
    void closesWhenTheFocusLeavesForAnythingButItsOwnDialog()
    {
        PopupWindow popup(PopupWindow::Kind::popup);
        popup.popUp(QRect(100, 0, 20, 20));
        QVERIFY(QTest::qWaitForWindowActive(&popup));

        // The parent is what makes this dialog the popup's own; the reminder further down has
        // none.
        QWidget dialog(&popup, Qt::Dialog);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(popup.isVisible());
        dialog.hide();
        // The popup must be active again first, or the reminder would take the focus from
        // something else and prove nothing about the popup.
        popup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&popup));

        QWidget reminder;
        reminder.show();
        reminder.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&reminder));
        QTRY_VERIFY(!popup.isVisible());
    }

    // Without a compositor's shadow the popup needs its own edge, in the palette's frame colour.
    void thePopupHasAnEdge()
    {
        PopupWindow popup(PopupWindow::Kind::popup);
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        popup.setContent(content);
        popup.popUp(QRect(100, 0, 20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        const QImage image = popup.grab().toImage();
        if (const QString folder = qEnvironmentVariable("RUK_SCREENSHOT_DIR"); !folder.isEmpty())
            image.save(folder + QStringLiteral("/popup-edge.png"));
        const QColor frame = popup.palette().color(QPalette::Mid);
        const QPoint middle(image.width() / 2, image.height() / 2);
        for (const QPoint edge :
             {QPoint(0, middle.y()), QPoint(middle.x(), 0), QPoint(image.width() - 1, middle.y()),
              QPoint(middle.x(), image.height() - 1)})
            QCOMPARE(image.pixel(edge), frame.rgb());
        // Guards against a popup filled with the frame colour throughout, which would pass the
        // four edge checks.
        QVERIFY(image.pixel(middle) != frame.rgb());
    }

    void framelessToolUnlessThereIsNoTray()
    {
        const PopupWindow popup(PopupWindow::Kind::popup);
        QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(popup.windowType(), Qt::Tool);
        const PopupWindow window(PopupWindow::Kind::normalWindow);
        QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.windowType(), Qt::Window);
        QCOMPARE(window.size(), PopupWindow::popupSize);
    }
};

QTEST_MAIN(TestPopupWindow)
#include "tst_PopupWindow.moc"
