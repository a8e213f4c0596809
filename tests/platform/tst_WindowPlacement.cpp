#include "platform/linux/WindowPlacement.h"

#include "../support/X11Platform.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QString hex(WId id)
{
    return u"0x"_s + QString::number(id, 16);
}

const char* holdFocus = "--hold-focus";

// What the window manager and the other clients see, read by another program.
QString xprop(const QStringList& arguments)
{
    QProcess process;
    process.start(u"xprop"_s, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's own id: QWidget::winId() keeps the old one when a shown window's flags change.
QString windowId(const QWidget& window)
{
    return hex(window.windowHandle()->winId());
}

QString windowProperties(const QWidget& window)
{
    return xprop({u"-id"_s, windowId(window), u"_NET_WM_STATE"_s, u"_NET_WM_DESKTOP"_s});
}

// Sticky is asked for too, but only a manager that supports it keeps it (openbox does not:
// its windows on every workspace are those of desktop 0xFFFFFFFF).
bool onEveryWorkspaceAbove(const QWidget& window)
{
    static const bool sticky =
        xprop({u"-root"_s, u"_NET_SUPPORTED"_s}).contains(u"_NET_WM_STATE_STICKY"_s);
    const QString properties = windowProperties(window);
    return properties.contains(u"_NET_WM_STATE_ABOVE"_s) &&
           (!sticky || properties.contains(u"_NET_WM_STATE_STICKY"_s)) &&
           properties.contains(u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_s);
}

QString activeWindow()
{
    const QString line = xprop({u"-root"_s, u"_NET_ACTIVE_WINDOW"_s});
    const qsizetype hash = line.lastIndexOf(u'#');
    return hash < 0 ? QString() : line.mid(hash + 1).trimmed();
}

} // namespace

// On the throw-away desktop's display, with its window manager: the properties are read
// back as the manager left them.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("no X display (run through scripts/with-desktop.sh)");
        if (xprop({u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).indexOf(u"window id"_s) < 0)
            QSKIP("no window manager on the display");
    }

    void aboveOnEveryWorkspace_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("asked before the first showing") << false << false;
        QTest::newRow("asked while shown") << true << false;
        QTest::newRow("shown again after hiding") << false << true;
    }

    void aboveOnEveryWorkspace()
    {
        QFETCH(bool, shownFirst);
        QFETCH(bool, shownAgain);
        QWidget window;
        window.resize(200, 100);
        if (shownFirst) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        WindowPlacement::keepAboveOnAllWorkspaces(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (shownAgain) {
            QTRY_VERIFY(onEveryWorkspaceAbove(window));
            window.hide();
            // The manager drops the state of a hidden window; the next showing restores it.
            QTRY_VERIFY(!windowProperties(window).contains(u"4294967295"_s));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QTRY_VERIFY2(onEveryWorkspaceAbove(window), qPrintable(windowProperties(window)));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void activateTakesTheFocusFromAnotherApplication()
    {
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QString::fromUtf8(holdFocus)});
        QVERIFY(other.waitForStarted());
        const auto stop = qScopeGuard([&] {
            other.kill();
            other.waitForFinished();
        });
        QTRY_VERIFY(other.canReadLine());
        const QString otherWindow = QString::fromUtf8(other.readLine().trimmed());

        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The other application takes the focus after ours was shown.
        other.write("activate\n");
        QTRY_COMPARE(activeWindow(), otherWindow);
        QTRY_VERIFY(!window.isActiveWindow());
        // The user works in the other application, after our last event: it says when the
        // key has reached it.
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"key"_s, u"shift"_s}), 0);
        QTRY_VERIFY(other.canReadLine());
        QCOMPARE(other.readLine().trimmed(), QByteArray("key"));

        WindowPlacement::activate(&window);
        QTRY_COMPARE(activeWindow(), windowId(window));
        QTRY_VERIFY(window.isActiveWindow());
    }
};

// Says on standard output when a key reaches the other application.
class KeyReporter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !m_reported) {
            m_reported = true;
            QTextStream(stdout) << "key" << Qt::endl;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};

// The other application of the focus test: a window that takes the focus when told.
int holdFocusMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeyReporter keys;
    app.installEventFilter(&keys);
    QWidget window;
    window.setWindowTitle(u"other"_s);
    window.resize(200, 100);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTextStream(stdout) << windowId(window) << Qt::endl;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            app.quit();
        else
            WindowPlacement::activate(&window);
    });
    return app.exec();
}

int main(int argc, char** argv)
{
    preferX11Platform();
    if (argc > 1 && std::strcmp(argv[1], holdFocus) == 0)
        return holdFocusMain(argc, argv);
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowPlacement.moc"
