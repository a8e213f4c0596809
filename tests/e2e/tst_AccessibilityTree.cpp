#include "DesktopHarness.h"
#include "RealApp.h"

#include <QDateTime>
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

} // namespace

// What a screen reader gets from the real popup over the accessibility bus, and what it can
// press there.
class TestAccessibilityTree : public QObject {
    Q_OBJECT
private slots:
    void popupReadsAndPressesAsOnScreen()
    {
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() ||
            !output(python, {u"-c"_s, u"import pyatspi"_s}) ||
            !QFile::exists(u"/usr/libexec/at-spi-bus-launcher"_s))
            QSKIP("at-spi2-core, python3-pyatspi or xdotool is not installed (scripts/deps.sh)");
        const auto launched =
            qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
                ? std::nullopt
                : output(u"dbus-send"_s,
                         {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                          u"/"_s, u"org.freedesktop.DBus.NameHasOwner"_s,
                          u"string:org.a11y.Bus"_s});
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !launched || !launched->contains("true"))
            RUK_RERUN_INSIDE(u"with-desktop.sh"_s, {u"--atspi"_s},
                             "the accessibility bus did not start");

        RealApp app;
        QVERIFY(app.isValid());
        // Whole seconds, as the file stores them.
        const QDateTime tomorrow =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 24 * 3600, Qt::UTC);
        app.writeTodos(
            {todo(u"6F1C2A3B-1111-4E1D-9C8B-7A6F5E4D3C2B"_s, u"보고서 제출하기"_s, false),
             todo(u"6F1C2A3B-2222-4E1D-9C8B-7A6F5E4D3C2B"_s, u"우유 사기"_s, false),
             todo(u"6F1C2A3B-3333-4E1D-9C8B-7A6F5E4D3C2B"_s, u"치과 예약 확인"_s, false, tomorrow),
             todo(u"6F1C2A3B-4444-4E1D-9C8B-7A6F5E4D3C2B"_s, u"운동하기"_s, true)});
        app.environment().insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        QVERIFY(app.start());
        QVERIFY(app.handOff({u"--show-popover"_s}));

        QList<Node> nodes;
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(nodes = showingNodes(app.pid()), u"지금 띄우기"_s) >= 0,
                                 15000);
        DesktopHarness::screenshot(u"a11y-popup"_s);
        const QString tree = describe(nodes);

        // Reading order: header, the groups with their counts and rows, the done bar, the footer.
        const QList<qsizetype> order{indexOf(nodes, u"라몽"_s, u"label"),
                                     indexOfHeading(nodes, u"할 일"_s, 2),
                                     indexOf(nodes, u"보고서 제출하기"_s),
                                     indexOf(nodes, u"우유 사기"_s),
                                     indexOfHeading(nodes, u"예약"_s, 1),
                                     indexOf(nodes, u"치과 예약 확인"_s),
                                     indexOf(nodes, u"완료 1개"_s),
                                     indexOf(nodes, u"지금 띄우기"_s, u"push button"),
                                     indexOf(nodes, u"라몽 종료"_s, u"push button")};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QVERIFY2(order[i] >= 0,
                     qPrintable(u"item %1 of the reading order is missing:\n"_s.arg(i) + tree));
            if (i > 0)
                QVERIFY2(order[i] > order[i - 1],
                         qPrintable(u"item %1 reads before item %2:\n"_s.arg(i).arg(i - 1) + tree));
        }

        // Every control is named in Korean; a nameless picture is read out as just "image".
        QStringList unnamed;
        for (const Node& node : nodes) {
            const bool control = node.role.contains(u"button") || node.role == u"check box" ||
                                 node.role == u"radio button";
            if ((control && !hasHangul(node.name)) ||
                (node.role == u"image" && node.name.isEmpty()))
                unnamed << u"%1 \"%2\""_s.arg(node.role, node.name);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s) + u"\n"_s + tree));

        QCOMPARE(windowOf(nodes, u"확인"_s), -1);
        // Pressed the way a screen reader does, the settings switch opens the panel.
        QVERIFY(output(python, {helper, u"press"_s, QString::number(app.pid()), u"설정"_s}));
        QTRY_VERIFY2_WITH_TIMEOUT(indexOf(nodes = showingNodes(app.pid()), u"정기 알림"_s) >= 0,
                                  qPrintable(describe(nodes)), 10000);
        DesktopHarness::screenshot(u"a11y-settings"_s);

        // "지금 띄우기" closes the popup and opens the reminder window with the active to-dos.
        const int popup = windowOf(nodes, u"지금 띄우기"_s);
        QVERIFY(output(python, {helper, u"press"_s, QString::number(app.pid()), u"지금 띄우기"_s}));
        QTRY_VERIFY2_WITH_TIMEOUT(windowOf(nodes = showingNodes(app.pid()), u"확인"_s) >= 0,
                                  qPrintable(describe(nodes)), 10000);
        DesktopHarness::screenshot(u"a11y-reminder"_s);
        const int reminder = windowOf(nodes, u"확인"_s);
        QVERIFY2(reminder != popup, qPrintable(describe(nodes)));
        QCOMPARE(windowOf(nodes, u"보고서 제출하기"_s), reminder);
        QTRY_COMPARE_WITH_TIMEOUT(indexOf(showingNodes(app.pid()), u"지금 띄우기"_s), -1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestAccessibilityTree)
#include "tst_AccessibilityTree.moc"
