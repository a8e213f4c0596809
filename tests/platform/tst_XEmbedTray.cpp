#include "platform/linux/Tray.h"
#include "platform/linux/XEmbedTray.h"

#include "../support/X11Platform.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;

// On the throw-away desktop, whose panel (trayer) embeds icon windows and whose bus has no
// StatusNotifier watcher: the icon is Qt's own, placed in the panel, and clicked there.
class TestXEmbedTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("no X display (run through scripts/with-desktop.sh)");
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000))
            QSKIP("no XEmbed tray on the display");
    }

    void clickOnTheIconInThePanel()
    {
        QMenu menu;
        menu.addAction(u"열기"_s);
        const std::unique_ptr<Tray> tray = Tray::create(&menu);
        QVERIFY(dynamic_cast<XEmbedTray*>(tray.get()));
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::darkGreen);
        tray->setIcon(QIcon(pixmap));
        tray->setToolTip(u"라몽 · 남은 할 일 1개"_s);
        tray->show();

        // The panel sits at the right end of the top edge of the 1280 x 800 screen; until
        // the panel has taken the icon in, the icon is a window of its own at 0, 0.
        const QRect panel(1000, 0, 280, 50);
        QTRY_VERIFY(panel.contains(tray->iconGeometry()));
        const QRect icon = tray->iconGeometry();
        QVERIFY(icon.width() >= 16 && icon.height() >= 16);

        QSignalSpy activated(tray.get(), &Tray::activated);
        const QPoint centre = icon.center();
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, QString::number(centre.x()),
                                                  QString::number(centre.y()), u"click"_s, u"1"_s}),
                 0);
        QVERIFY(activated.wait());

        // The other button opens the menu, and is no activation.
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"click"_s, u"3"_s}), 0);
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(activated.size(), 1);
        menu.hide();
    }
};

int main(int argc, char** argv)
{
    preferX11Platform();
    QApplication app(argc, argv);
    TestXEmbedTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_XEmbedTray.moc"
