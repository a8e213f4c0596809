#include "platform/linux/HotKey.h"
#include "platform/linux/X11HotKey.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keys typed into the display as a person would, through the XTest extension.
bool type(const QStringList& keys)
{
    if (keys.isEmpty())
        return true;
    return QProcess::execute(u"xdotool"_s, QStringList{u"key"_s} + keys) == 0;
}

const QString shortcut = u"ctrl+alt+p"_s;

} // namespace

// Runs on the display of the throw-away desktop; without one there is nothing to grab.
class TestHotKey : public QObject {
    Q_OBJECT
    std::unique_ptr<X11HotKey> m_hotKey;

    // Waits for `count` presses; a little longer, so that a surplus one is seen too.
    static bool heard(QSignalSpy& spy, int count)
    {
        const bool reached = QTest::qWaitFor([&] { return spy.size() >= count; }, 5000);
        QTest::qWait(150);
        if (!reached || spy.size() != count)
            qWarning("heard %d presses, not %d", int(spy.size()), count);
        return spy.size() == count;
    }

private slots:
    void initTestCase()
    {
        m_hotKey = X11HotKey::open(nullptr);
        if (!m_hotKey)
            QSKIP("no X display (run through scripts/with-desktop.sh)");
        if (QProcess::execute(u"xdotool"_s, {u"version"_s}) != 0)
            QSKIP("no xdotool");
        QVERIFY(!m_hotKey->ownedElsewhere());
    }

    void cleanupTestCase() { m_hotKey.reset(); }

    // The lock keys change the modifier state of every press; another modifier makes
    // another shortcut, which must not count.
    void presses_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("presses");
        QTest::newRow("plain") << QString() << shortcut << 1;
        QTest::newRow("num lock on") << u"Num_Lock"_s << shortcut << 1;
        QTest::newRow("caps lock on") << u"Caps_Lock"_s << shortcut << 1;
        QTest::newRow("with shift") << QString() << u"ctrl+alt+shift+p"_s << 0;
        QTest::newRow("without alt") << QString() << u"ctrl+p"_s << 0;
        QTest::newRow("another letter") << QString() << u"ctrl+alt+o"_s << 0;
    }

    void presses()
    {
        QFETCH(QString, lock);
        QFETCH(QString, keys);
        QFETCH(int, presses);
        QSignalSpy pressed(m_hotKey.get(), &HotKey::pressed);
        QStringList locked = lock.isEmpty() ? QStringList() : QStringList{lock};
        QVERIFY(type(locked));
        QVERIFY(type({keys}));
        QVERIFY(type(locked));
        // The shortcut itself afterwards: it is heard, so the keys before reached the display.
        QVERIFY(type({shortcut}));
        QVERIFY(heard(pressed, presses + 1));
    }

    // A second program asking for the same keys gets an object that never fires, and the
    // first keeps them.
    void anotherOwnerIsNoError()
    {
        std::unique_ptr<HotKey> second = HotKey::create();
        QVERIFY(second);
        auto* x11 = dynamic_cast<X11HotKey*>(second.get());
        QVERIFY(x11);
        QVERIFY(x11->ownedElsewhere());
        QSignalSpy first(m_hotKey.get(), &HotKey::pressed);
        QSignalSpy other(second.get(), &HotKey::pressed);
        QVERIFY(type({shortcut}));
        QVERIFY(heard(first, 1));
        QCOMPARE(other.size(), 0);
    }

    // Destruction lets go of the keys: the next owner gets them.
    void destructionReleasesTheKeys()
    {
        m_hotKey.reset();
        m_hotKey = X11HotKey::open(nullptr);
        QVERIFY(!m_hotKey->ownedElsewhere());
        QSignalSpy pressed(m_hotKey.get(), &HotKey::pressed);
        QVERIFY(type({shortcut}));
        QVERIFY(heard(pressed, 1));
    }

    // In Dvorak the P is on another key: the grab must follow the new keymap.
    void followsAKeymapChange()
    {
        if (QProcess::execute(u"setxkbmap"_s,
                              {u"-layout"_s, u"us"_s, u"-variant"_s, u"dvorak"_s}) != 0)
            QSKIP("setxkbmap cannot change the layout here");
        QSignalSpy pressed(m_hotKey.get(), &HotKey::pressed);
        // The mapping change reaches the grab through the event loop, later on a busy machine;
        // a key typed before that goes unheard, so it is typed again until one is heard.
        bool ok = false;
        for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
            if (!type({shortcut}))
                break;
            ok = QTest::qWaitFor([&] { return !pressed.isEmpty(); }, 500);
        }
        // Fixed on purpose: a little longer, so that a surplus press is seen too.
        QTest::qWait(150);
        ok = ok && pressed.size() == 1;
        QProcess::execute(u"setxkbmap"_s, {u"-layout"_s, u"us"_s});
        QVERIFY(ok);
    }
};

QTEST_MAIN(TestHotKey)
#include "tst_HotKey.moc"
