#include "GuideQueue.h"
#include "Store.h"
#include "TestPlatform.h"
#include "WebHandoff.h"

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
        const QString bin = m_root.path() + u"/bin-"_s + target;
        const QString opened = m_root.path() + u"/opened-"_s + target;
        QVERIFY(QDir().mkpath(bin));
        QFile open(bin + u"/xdg-open"_s);
        QVERIFY(open.open(QIODevice::WriteOnly));
        open.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
        open.close();
        QVERIFY(open.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(bin));
        QSettings settings(m_root.path() + u"/settings-"_s + target + u".ini"_s,
                           QSettings::IniFormat);
        Store store(m_root.path() + u"/data"_s, &settings);
        store.setWebTarget(target);
        const QString text = u"세금 신고 & 영수증 #3 = 50%"_s;

        WebHandoff::open(TestPlatform::workspace(), store, text);

        const auto read = [&opened] {
            QFile file(opened);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY(!read().isEmpty());
        const QUrl url(read(), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), start);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), GuideQueue::guidePrompt(text));
        QVERIFY(GuideQueue::guidePrompt(text).contains(u'\n'));
    }
};

QTEST_GUILESS_MAIN(TestWebHandoff)
#include "tst_WebHandoff.moc"
