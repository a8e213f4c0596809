/*
 * Checks the two promises of a FileMover: a move that gives way to whatever already stands at the
 * new name, and a replacement of a file's content that either happens whole or fails and leaves no
 * stray file behind. The data rows name an obstacle by a word, and the test body builds that
 * obstacle before the one call it judges. Every row works in temporary folders of its own with a
 * new mover, so the tests share no state and their order does not matter.
 */
#include "SmallDisk.h"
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
    // The file closes when it goes out of scope, so the bytes are flushed before the mover looks
    // at them.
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
        // QFile::exists() follows links and reports this name as free, so a mover that relied on
        // it would fail here.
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

        // After a refused move the source must still be there, and after a successful one it must
        // be gone, so a mere copy would not pass.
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

    void replacesWholeAndPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"todos.json"_s);
        write(path, "old");
        // The old file starts out readable by others, so the check below shows that the new one
        // does not take over that right.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(FileMover::create()->replace(path, "new content"));
        QCOMPARE(TestFiles::readAll(path), "new content"_ba);
        const QFile::Permissions open =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // The mask leaves out the User bits, which Qt reports in addition to the Owner bits for
        // the current user.
        QCOMPARE(QFile::permissions(path) & (open | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"todos.json"_s});
    }

    void failedReplaceLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << u"full"_s;
        QTest::newRow("a folder in the file's place") << u"folder"_s;
        QTest::newRow("no such folder") << u"missing"_s;
    }
    void failedReplaceLeavesTheOldFile()
    {
        QFETCH(QString, cause);
        SmallDisk disk(64 * 1024);
        QTemporaryDir plain;
        const QString dir = cause == u"full" ? disk.path() : plain.path();
        if (cause == u"full" && !disk.mounted())
            QSKIP("needs root to mount a small file system");
        QString path = dir + u"/todos.json"_s;
        if (cause == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (cause == u"missing")
            path = dir + u"/gone/todos.json"_s;
        else
            write(path, "old");
        // The disk is filled after the old file is written; otherwise there would be no old
        // content to lose.
        if (cause == u"full")
            QVERIFY(disk.fill());
        QVERIFY(!FileMover::create()->replace(path, "new"));
        if (cause == u"full") {
            QCOMPARE(TestFiles::readAll(path), "old"_ba);
            disk.release();
        }
        QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(u"todos.json"_s);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestFileMover)
#include "tst_FileMover.moc"
