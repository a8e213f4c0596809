#include "LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestLoginItem : public QObject {
    Q_OBJECT

private slots:
    void followsTheUsersConfigFolder()
    {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        QCOMPARE(LoginItem().path(), home.path() + u"/autostart/ramong.desktop"_s);
    }

    void onAndOff()
    {
        QTemporaryDir home;
        LoginItem item(home.path());
        QVERIFY(!item.enabled());

        QVERIFY(item.setEnabled(true));
        QVERIFY(item.enabled());
        QFile file(item.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        QVERIFY(text.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + '\n'));
        // Others may read it, as the session does; only the user may change it.
        QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

        // Writing again replaces the file, also one the user had hidden.
        QVERIFY(write(item.path(), "[Desktop Entry]\nHidden=true\n"));
        QVERIFY(!item.enabled());
        QVERIFY(item.setEnabled(true));
        QVERIFY(item.enabled());

        QVERIFY(item.setEnabled(false));
        QVERIFY(!QFileInfo::exists(item.path()));
        QVERIFY(!item.enabled());
        QVERIFY(item.setEnabled(false));
    }

    // The state is read from the file, whoever wrote it last (the desktop's own settings
    // hide an entry instead of deleting it).
    void readsTheFilesState_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("an entry") << QByteArray("[Desktop Entry]\nType=Application\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nHidden=true\n") << false;
        QTest::newRow("hidden, spaced") << QByteArray("[Desktop Entry]\nHidden = true\n") << false;
        QTest::newRow("not hidden") << QByteArray("[Desktop Entry]\nHidden=false\n") << true;
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n")
            << true;
        QTest::newRow("a longer key") << QByteArray("[Desktop Entry]\nHiddenX=true\n") << true;
    }

    void readsTheFilesState()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        QTemporaryDir home;
        LoginItem item(home.path());
        QVERIFY(write(item.path(), text));
        QCOMPARE(item.enabled(), enabled);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("on");
        QTest::newRow("a file where the folder goes") << u"file"_s << true;
        QTest::newRow("a read-only folder, on") << u"read-only"_s << true;
        QTest::newRow("a read-only folder, off") << u"read-only"_s << false;
    }

    void failuresAreReported()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, on);
        QTemporaryDir home;
        LoginItem item(home.path());
        const QString folder = QFileInfo(item.path()).path();
        if (obstacle == u"file") {
            QVERIFY(write(folder, "not a folder"));
        } else {
            if (geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            if (!on)
                QVERIFY(item.setEnabled(true));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const bool before = item.enabled();
        QVERIFY(!item.setEnabled(on));
        QCOMPARE(item.enabled(), before);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_LoginItem.moc"
