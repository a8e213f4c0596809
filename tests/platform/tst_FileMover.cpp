#include "TestFiles.h"
#include "platform/FileMover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestFileMover : public QObject {
    Q_OBJECT
private slots:
    void movesOnlyToAFreeName_data()
    {
        QTest::addColumn<QString>("taken"); // what stands at the new name beforehand
        QTest::addColumn<bool>("moved");
        QTest::newRow("free name") << QString() << true;
        QTest::newRow("a file") << u"file"_s << false;
        QTest::newRow("a folder") << u"folder"_s << false;
        QTest::newRow("a dangling link") << u"link"_s << false;
    }
    void movesOnlyToAFreeName()
    {
        QFETCH(QString, taken);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        const QString from = dir.filePath(u"todos.json"_s);
        const QString to = dir.filePath(u"todos.broken.json"_s);
        write(from, "[1]");
        if (taken == u"file")
            write(to, "other");
        else if (taken == u"folder")
            QVERIFY(QDir().mkdir(to));
        else if (taken == u"link")
            QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), to));

        QCOMPARE(FileMover::create()->moveWithoutReplacing(from, to), moved);

        QCOMPARE(QFile::exists(from), !moved);
        if (moved)
            QCOMPARE(TestFiles::readAll(to), "[1]"_ba);
        else
            QCOMPARE(TestFiles::readAll(from), "[1]"_ba);
        if (taken == u"file")
            QCOMPARE(TestFiles::readAll(to), "other"_ba);
    }

    void missingSourceIsNoMove()
    {
        QTemporaryDir dir;
        QVERIFY(!FileMover::create()->moveWithoutReplacing(dir.filePath(u"gone"_s),
                                                           dir.filePath(u"new"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"new"_s)));
    }
};

QTEST_GUILESS_MAIN(TestFileMover)
#include "tst_FileMover.moc"
