#include "DesktopHarness.h"
#include "RealApp.h"
#include "core/connect/Provider.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using DesktopHarness::output;

const QString python = u"/usr/bin/python3"_s;
const QString helper = QStringLiteral(RUK_SOURCE_DIR "/tests/e2e/atspi_tree.py");

// One showing node of the accessibility tree; `window` counts the app's top-level windows.
struct Node {
    QString role;
    QString name;
    int window = 0;
};

void flatten(const QJsonObject& node, int window, QList<Node>& into)
{
    if (!node[u"states"_s].toArray().contains(u"showing"_s))
        return;
    into.append({node[u"role"_s].toString(), node[u"name"_s].toString(), window});
    for (const QJsonValue child : node[u"children"_s].toArray())
        flatten(child.toObject(), window, into);
}

// The app's showing nodes in reading order, as a screen reader walks them.
QList<Node> showingNodes(qint64 pid)
{
    const auto tree = output(python, {helper, u"tree"_s, QString::number(pid)});
    QList<Node> nodes;
    if (!tree)
        return nodes;
    const QJsonArray windows = QJsonDocument::fromJson(*tree).object()[u"children"_s].toArray();
    for (qsizetype i = 0; i < windows.size(); ++i)
        flatten(windows[i].toObject(), int(i), nodes);
    return nodes;
}

qsizetype indexOf(const QList<Node>& nodes, const QString& text, QStringView role = {})
{
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (nodes[i].name.contains(text) && (role.isEmpty() || nodes[i].role == role))
            return i;
    return -1;
}

// The window holding the node named `text`; -1 when none shows it.
int windowOf(const QList<Node>& nodes, const QString& text)
{
    const qsizetype i = indexOf(nodes, text);
    return i < 0 ? -1 : nodes[i].window;
}

// A group heading that reads with its count, in its own name ("할 일 2") or in the label right
// after it; -1 when there is none.
qsizetype indexOfHeading(const QList<Node>& nodes, const QString& title, int count)
{
    const QString number = QString::number(count);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].name.startsWith(title))
            continue;
        const QString rest = nodes[i].name.mid(title.size()).trimmed();
        if (rest.startsWith(number) ||
            (rest.isEmpty() && i + 1 < nodes.size() && nodes[i + 1].name.startsWith(number)))
            return i;
    }
    return -1;
}

bool hasHangul(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

QString describe(const QList<Node>& nodes)
{
    QStringList lines;
    for (const Node& node : nodes)
        lines << u"%1 %2 \"%3\""_s.arg(node.window).arg(node.role, node.name);
    return lines.join(u'\n');
}

QJsonObject todo(const QString& id, const QString& text, bool done, const QDateTime& remindAt = {})
{
    QJsonObject object{{u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
                       {u"done"_s, done},
                       {u"guideState"_s, u"none"_s},
                       {u"id"_s, id},
                       {u"text"_s, text}};
    if (remindAt.isValid())
        object.insert(u"remindAt"_s, remindAt.toString(Qt::ISODate));
    return object;
}

bool toolsInstalled()
{
    return !QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() &&
           QFile::exists(u"/usr/libexec/at-spi-bus-launcher"_s) &&
           output(python, {u"-c"_s, u"import pyatspi"_s});
}

} // namespace

// Skips without the tools; without the bus, runs the test again in a desktop that has it.
#define RUK_NEEDS_ACCESSIBILITY_BUS()                                                              \
    do {                                                                                           \
        if (!toolsInstalled())                                                                     \
            QSKIP("at-spi2-core, python3-pyatspi or xdotool is not installed (scripts/deps.sh)");  \
        if (!DesktopHarness::accessibilityBusRuns())                                               \
            RUK_RERUN_INSIDE(u"with-desktop.sh"_s, {u"--atspi"_s},                                 \
                             "the accessibility bus did not start");                               \
    } while (false)

// What a screen reader gets from the real popup over the accessibility bus, and what it can
// press there.
class TestAccessibilityTree : public QObject {
    Q_OBJECT

    // Two open to-dos, one waiting for its reminder tomorrow and one done; the window that a
    // later start with `option` asks for shown. Its showing nodes once `marker` shows, none
    // when it did not come up.
    static QList<Node> showWindow(RealApp& app, const QString& option, const QString& marker)
    {
        // Whole seconds, as the file stores them.
        const QDateTime tomorrow =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 24 * 3600, Qt::UTC);
        app.writeTodos(
            {todo(u"6F1C2A3B-1111-4E1D-9C8B-7A6F5E4D3C2B"_s, u"보고서 제출하기"_s, false),
             todo(u"6F1C2A3B-2222-4E1D-9C8B-7A6F5E4D3C2B"_s, u"우유 사기"_s, false),
             todo(u"6F1C2A3B-3333-4E1D-9C8B-7A6F5E4D3C2B"_s, u"치과 예약 확인"_s, false, tomorrow),
             todo(u"6F1C2A3B-4444-4E1D-9C8B-7A6F5E4D3C2B"_s, u"운동하기"_s, true)});
        app.environment().insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        if (!app.isValid() || !app.start() || !app.handOff({option}))
            return {};
        QDeadlineTimer deadline(15000);
        QList<Node> nodes;
        while (indexOf(nodes = showingNodes(app.pid()), marker) < 0 && !deadline.hasExpired())
            QTest::qWait(200);
        return indexOf(nodes, marker) < 0 ? QList<Node>() : nodes;
    }

    static QList<Node> showPopup(RealApp& app)
    {
        return showWindow(app, u"--show-popover"_s, u"지금 띄우기"_s);
    }

private slots:
    void readsHeaderGroupsRowsAndFooter()
    {
        RUK_NEEDS_ACCESSIBILITY_BUS();
        RealApp app;
        QList<Node> nodes;
        QVERIFY(!(nodes = showPopup(app)).isEmpty());
        DesktopHarness::screenshot(u"a11y-popup"_s);
        const QString tree = describe(nodes);

        // The header and the footer are there; where they sit among the window's children
        // follows the widgets' creation, which a screen reader's own navigation evens out.
        QVERIFY2(indexOf(nodes, u"라몽"_s, u"label") >= 0, qPrintable(tree));
        QVERIFY2(indexOf(nodes, u"지금 띄우기"_s, u"push button") >= 0, qPrintable(tree));
        QVERIFY2(indexOf(nodes, u"라몽 종료"_s, u"push button") >= 0, qPrintable(tree));
        // The list reads as it shows: each group's heading with its count, then its rows, and
        // the done bar with its count last.
        const QList<qsizetype> order{
            indexOfHeading(nodes, u"할 일"_s, 2), indexOf(nodes, u"보고서 제출하기"_s),
            indexOf(nodes, u"우유 사기"_s),       indexOfHeading(nodes, u"예약"_s, 1),
            indexOf(nodes, u"치과 예약 확인"_s),  indexOfHeading(nodes, u"완료"_s, 1)};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QVERIFY2(order[i] >= 0,
                     qPrintable(u"item %1 of the list is missing:\n"_s.arg(i) + tree));
            if (i > 0)
                QVERIFY2(order[i] > order[i - 1],
                         qPrintable(u"item %1 reads before item %2:\n"_s.arg(i).arg(i - 1) + tree));
        }
    }

    void namesEveryControlInKorean_data()
    {
        QTest::addColumn<QString>("option");
        // A text that shows once the window is up.
        QTest::addColumn<QString>("marker");
        QTest::newRow("popup") << u"--show-popover"_s << u"지금 띄우기"_s;
        QTest::newRow("reminder window") << u"--remind-now"_s << u"확인"_s;
        QTest::newRow("onboarding window") << u"--onboarding"_s << u"시작하기"_s;
    }

    void namesEveryControlInKorean()
    {
        QFETCH(QString, option);
        QFETCH(QString, marker);
        RUK_NEEDS_ACCESSIBILITY_BUS();
        RealApp app;
        QList<Node> nodes;
        QVERIFY(!(nodes = showWindow(app, option, marker)).isEmpty());
        DesktopHarness::screenshot(u"a11y-names-"_s + option.mid(2));
        // The AI products keep their own names, which have no Korean form.
        QStringList productNames{u"ChatGPT"_s, u"Claude"_s};
        for (const Provider provider : allProviders())
            productNames << displayName(provider);
        // A nameless control is read out as just its role.
        QStringList unnamed;
        QList<Node> pictures;
        for (const Node& node : nodes) {
            const bool control = node.role.contains(u"button") || node.role == u"check box" ||
                                 node.role == u"radio button" || node.role == u"combo box";
            if (control && !hasHangul(node.name) && !productNames.contains(node.name))
                unnamed << u"%1 \"%2\""_s.arg(node.role, node.name);
            if (node.role == u"image" && node.name.isEmpty())
                pictures << node;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s) + u"\n"_s + describe(nodes)));
        // Decoration, such as the mark beside the app's name, is hidden rather than read out
        // as "image".
        QVERIFY2(pictures.isEmpty(),
                 qPrintable(describe(pictures) + u"\namong:\n"_s + describe(nodes)));
    }

    void pressingActsAsAClick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("inNewWindow");
        QTest::newRow("settings opens the panel") << u"설정"_s << u"정기 알림"_s << false;
        // The reminder window lists every active to-do.
        QTest::newRow("remind now opens the reminder window")
            << u"지금 띄우기"_s << u"보고서 제출하기"_s << true;
    }

    // Pressed the way a screen reader does: the control's first action over the bus.
    void pressingActsAsAClick()
    {
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(bool, inNewWindow);
        RUK_NEEDS_ACCESSIBILITY_BUS();
        RealApp app;
        QList<Node> nodes;
        QVERIFY(!(nodes = showPopup(app)).isEmpty());
        const int popup = windowOf(nodes, button);
        const auto otherWindow = [&] {
            return std::any_of(nodes.cbegin(), nodes.cend(),
                               [&](const Node& node) { return node.window != popup; });
        };
        QVERIFY2(!otherWindow(), qPrintable(describe(nodes)));
        if (!inNewWindow)
            QCOMPARE(indexOf(nodes, shown), -1);

        QVERIFY(output(python, {helper, u"press"_s, QString::number(app.pid()), button}));
        const QString shot = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        if (!inNewWindow) {
            QTRY_VERIFY2_WITH_TIMEOUT(windowOf(nodes = showingNodes(app.pid()), shown) == popup,
                                      qPrintable(describe(nodes)), 10000);
            DesktopHarness::screenshot(u"a11y-"_s + shot);
            return;
        }
        // The popup makes way for the new window.
        QTRY_VERIFY2_WITH_TIMEOUT((nodes = showingNodes(app.pid()), otherWindow()),
                                  qPrintable(describe(nodes)), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(windowOf(nodes = showingNodes(app.pid()), button) < 0,
                                  qPrintable(describe(nodes)), 5000);
        DesktopHarness::screenshot(u"a11y-"_s + shot);
        QVERIFY2(windowOf(nodes, shown) >= 0, qPrintable(describe(nodes)));
    }

    // The list paints its rows; each still offers over the bus what its checkbox does.
    void rowActionCompletesTheTodo()
    {
        RUK_NEEDS_ACCESSIBILITY_BUS();
        RealApp app;
        QVERIFY(!showPopup(app).isEmpty());
        QVERIFY(output(python, {helper, u"press"_s, QString::number(app.pid()), u"우유 사기"_s}));
        const auto done = [&](const QString& text) {
            const QJsonArray todos = app.todos();
            return std::any_of(todos.begin(), todos.end(), [&](const QJsonValue& todo) {
                return todo[u"text"_s].toString() == text && todo[u"done"_s].toBool();
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(u"우유 사기"_s), 10000);
        QVERIFY(!done(u"보고서 제출하기"_s));
        QList<Node> nodes;
        QTRY_VERIFY2_WITH_TIMEOUT(indexOfHeading(nodes = showingNodes(app.pid()), u"완료"_s, 2) >=
                                      0,
                                  qPrintable(describe(nodes)), 5000);
    }
};

QTEST_GUILESS_MAIN(TestAccessibilityTree)
#include "tst_AccessibilityTree.moc"
