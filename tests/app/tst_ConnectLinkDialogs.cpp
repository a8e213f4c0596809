/*
 * Opens the real confirmation box for several paths and inspects it from inside its modal loop. A
 * queued callback finds the box, copies its informative text, measures the rows and rejects it;
 * that makes confirm() return false, and the comparisons after it use what the callback stored.
 */
#include "app/ConnectLinkDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

// The confirmation shows a path that came from outside: the user must see it whole, as written.
class TestConnectLinkDialogs : public QObject {
    Q_OBJECT
private slots:
    void pathStandsOnOneLine_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks") << u"/home/사용자/my tools/AI 도구 모음/최신 버전/bin/claude"_s;
        QTest::newRow("long, no blanks") << u"/opt/"_s + QString(60, u'x') + u"/bin/claude"_s;
        // Wider than any box on this screen: wrapped, but never cut off.
        QTest::newRow("wider than the box") << u"/opt/"_s + QString(200, u'x') + u"/bin/claude"_s;
        QTest::newRow("markup") << u"/tmp/<b>bold</b>/claude"_s;
    }

    void pathStandsOnOneLine()
    {
        QFETCH(QString, path);
        const QString text = ConnectLink::confirmText(path);
        ConnectLinkDialogs dialogs([] {});
        QString shown;
        bool whole = false;
        bool onOneLine = false;
        // Queued before confirm() because that call blocks until the box is closed: the timer
        // fires in the box's own event loop, while the label is laid out and can be measured.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s);
            QVERIFY(label);
            shown = label->text();
            // One line where it fits, otherwise rows that each fit: nothing is clipped.
            const QStringList rows = shown.split(u'\n');
            whole = std::all_of(rows.begin(), rows.end(), [&](const QString& row) {
                return label->fontMetrics().horizontalAdvance(row) <= label->width();
            });
            // A newline inserted into the path would split it over two rows, so this holds just
            // for an unbroken path.
            onOneLine = rows.contains(path);
            if (!qEnvironmentVariableIsEmpty("RUK_SHOTS"))
                box->grab().save(qEnvironmentVariable("RUK_SHOTS") + u"/confirm-"_s +
                                 QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);
            box->reject();
        });
        QVERIFY(!dialogs.confirm(ConnectLink::confirmMessage(Provider::claude), text));
        // Wrapping may add line breaks, so both sides drop them; any other character lost, added
        // or escaped, such as the tags in the markup row, still fails here.
        QCOMPARE(QString(shown).remove(u'\n'), QString(text).remove(u'\n'));
        QVERIFY(whole);
        QCOMPARE(onOneLine, qstrcmp(QTest::currentDataTag(), "wider than the box") != 0);
    }
};

QTEST_MAIN(TestConnectLinkDialogs)
#include "tst_ConnectLinkDialogs.moc"
