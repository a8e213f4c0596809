#include "TestFiles.h"
#include "TestPlatform.h"
#include "core/connect/WebHandoff.h"
#include "core/todos/Store.h"
#include "core/tools/GuideQueue.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

class TestWebHandoff : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // A stand-in xdg-open on PATH that writes down the address it was given; returns that file.
    QString fakeOpener(const QString& tag)
    {
        const QString bin = m_root.path() + u"/bin-"_s + tag;
        const QString opened = m_root.path() + u"/opened-"_s + tag;
        if (!TestFiles::writeExecutable(bin + u"/xdg-open"_s, "#!/bin/sh\nprintf '%s' \"$1\" > '" +
                                                                  QFile::encodeName(opened) +
                                                                  "'\n"))
            return {};
        qputenv("PATH", QFile::encodeName(bin));
        return opened;
    }

    static QString read(const QString& file) { return QString::fromUtf8(TestFiles::readAll(file)); }

private slots:
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_root.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.path() + u"/data"_s));
    }

    void addressFollowsTheWebTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("claude"); // the Claude chat rather than ChatGPT
        QTest::newRow("claude") << u"claude"_s << true;
        QTest::newRow("chatgpt") << u"chatgpt"_s << false;
        QTest::newRow("anything else") << u"Claude"_s << false;
    }

    // The browser gets the whole guide prompt, line breaks and all, as the one value of "q".
    void addressFollowsTheWebTarget()
    {
        QFETCH(QString, target);
        QFETCH(bool, claude);
        const QString start =
            webURL(claude ? u"claude"_s : u"chatgpt"_s, {})->adjusted(QUrl::RemoveQuery).toString();
        const QString opened = fakeOpener(target);
        QVERIFY(!opened.isEmpty());
        QSettings settings(m_root.path() + u"/settings-"_s + target + u".ini"_s,
                           QSettings::IniFormat);
        Store store(m_root.path() + u"/data"_s, &settings);
        store.setWebTarget(target);
        const QString text = u"세금 신고 & 영수증 #3 = 50%"_s;

        WebHandoff::open(TestPlatform::workspace(), store, text);

        QTRY_VERIFY(!read(opened).isEmpty());
        const QUrl url(read(opened), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), start);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), GuideQueue::guidePrompt(text));
        QVERIFY(GuideQueue::guidePrompt(text).contains(u'\n'));
    }

    // Percent-encoded, 14,000 Korean characters no longer fit a program argument and nothing
    // opened, without a word. The to-do is cut instead; the prompt around it arrives whole.
    void longToDoIsCutSoTheAddressStillOpens()
    {
        const QString opened = fakeOpener(u"long"_s);
        QVERIFY(!opened.isEmpty());
        QSettings settings(m_root.path() + u"/settings-long.ini"_s, QSettings::IniFormat);
        Store store(m_root.path() + u"/data"_s, &settings);
        const QString text = QString(20000, u'가');

        WebHandoff::open(TestPlatform::workspace(), store, text);

        QTRY_VERIFY(!read(opened).isEmpty());
        const QString q = QUrlQuery(QUrl(read(opened), QUrl::StrictMode))
                              .queryItemValue(u"q"_s, QUrl::FullyDecoded);
        const QString shown = QString(WebHandoff::maxTodoLength - 1, u'가') + u"…"_s;
        QCOMPARE(q, GuideQueue::guidePrompt(shown));
        QVERIFY(read(opened).size() < 32 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestWebHandoff)
#include "tst_WebHandoff.moc"
