#include "core/connect/WebHandoff.h"
#include "core/time/LocalTime.h"
#include "core/todos/Store.h"
#include "core/tools/GuidePrompt.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

class TestWebHandoff : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // A store whose settings say this web target, as the user's file would.
    std::unique_ptr<Store> storeFor(const QString& target)
    {
        m_settings =
            std::make_unique<QSettings>(m_root.path() + u"/settings.ini"_s, QSettings::IniFormat);
        m_settings->setValue(u"webTarget"_s, target);
        return std::make_unique<Store>(m_root.path() + u"/data"_s, m_settings.get());
    }
    std::unique_ptr<QSettings> m_settings;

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
        const QString start = webURL(claude ? WebTarget::claude : WebTarget::chatgpt, {})
                                  ->adjusted(QUrl::RemoveQuery)
                                  .toString();
        const std::unique_ptr<Store> store = storeFor(target);
        const QString text = u"세금 신고 & 영수증 #3 = 50%"_s;

        const std::optional<QUrl> url = WebHandoff::url(*store, text);

        QVERIFY(url && url->isValid());
        QCOMPARE(url->adjusted(QUrl::RemoveQuery).toString(), start);
        // Through the text form a browser is handed.
        const QUrlQuery query(QUrl(url->toString(QUrl::FullyEncoded), QUrl::StrictMode));
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        const QString prompt = GuidePrompt::forTodo(text, LocalTime::dayOf(store->now()));
        QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), prompt);
        QVERIFY(prompt.contains(u'\n'));
    }

    // Percent-encoded, 14,000 Korean characters no longer fit a program argument and nothing
    // opened, without a word. The to-do is cut instead; the prompt around it arrives whole.
    void longToDoIsCutSoTheAddressStillOpens()
    {
        const std::unique_ptr<Store> store = storeFor(u"chatgpt"_s);
        const QString text = QString(20000, u'가');

        const std::optional<QUrl> url = WebHandoff::url(*store, text);

        QVERIFY(url);
        const QString q = QUrlQuery(*url).queryItemValue(u"q"_s, QUrl::FullyDecoded);
        const QString shown = QString(WebHandoff::maxTodoLength - 1, u'가') + u"…"_s;
        QCOMPARE(q, GuidePrompt::forTodo(shown, LocalTime::dayOf(store->now())));
        QVERIFY(url->toString(QUrl::FullyEncoded).size() < 32 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestWebHandoff)
#include "tst_WebHandoff.moc"
