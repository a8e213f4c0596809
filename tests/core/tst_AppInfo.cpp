/*
 * Checks the app's display name and that its data folder is Ruk under XDG_DATA_HOME, which points
 * into a temporary folder so that ensureDataDir creates nothing in the real home.
 */
#include "core/AppInfo.h"

#include <QTemporaryDir>
#include <QTest>

class TestAppInfo : public QObject {
    Q_OBJECT
private slots:
    void nameIsTheKoreanName() { QCOMPARE(AppInfo::name(), QStringLiteral("라몽")); }

    void dataDirFollowsXdgDataHome()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
        QCOMPARE(AppInfo::dataDir(), home.path() + QStringLiteral("/data/Ruk"));
        QCOMPARE(AppInfo::dataDirIn(home.path() + QStringLiteral("/data")), AppInfo::dataDir());
        QVERIFY(QFileInfo(AppInfo::ensureDataDir()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_AppInfo.moc"
