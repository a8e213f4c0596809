/*
 * Tests the Korean edit menu built for a QLineEdit: its items and shortcuts, which of them are
 * enabled for a given field, and what triggering them does. A menu takes the enabled state of its
 * items from the field at the moment it is created, so the tests set up text and selection first
 * and create a new menu after a change whose effect they need. The last test goes through install
 * and key presses on the field instead of a menu.
 */
#include "ui/common/EditMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Separators have no text of their own, so they are written as --- to keep their place in the
// compared order.
QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out.append(action->isSeparator() ? u"---"_s : action->text());
    return out;
}

// Null when no title matches. The callers use the result at once, so a title they pass has to be
// the menu's exactly.
QAction* item(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

class TestEditMenu : public QObject {
    Q_OBJECT
private slots:
    void itemsAndShortcuts();
    void itemsFollowTheField_data();
    void itemsFollowTheField();
    void itemsAct();
    void ctrlShiftZRedoes();
};

void TestEditMenu::itemsAndShortcuts()
{
    QLineEdit field;
    std::unique_ptr<QMenu> menu(EditMenu::create(&field, nullptr));
    QCOMPARE(titles(*menu), (QStringList{u"실행 취소"_s, u"다시 실행"_s, u"---"_s, u"오려두기"_s,
                                         u"복사하기"_s, u"붙여넣기"_s, u"전체 선택"_s}));
    // Same order as the menu's actions; the empty sequence in third place belongs to the
    // separator.
    const QList<QKeySequence> keys{
        QKeySequence(u"Ctrl+Z"_s), QKeySequence(u"Ctrl+Shift+Z"_s), QKeySequence(),
        QKeySequence(u"Ctrl+X"_s), QKeySequence(u"Ctrl+C"_s),       QKeySequence(u"Ctrl+V"_s),
        QKeySequence(u"Ctrl+A"_s)};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(menu->actions()[i]->shortcut(), keys[i]);
}

void TestEditMenu::itemsFollowTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("empty") << QString() << false << false << QStringList{u"붙여넣기"_s};
    QTest::newRow("text") << u"우유"_s << false << false
                          << QStringList{u"붙여넣기"_s, u"전체 선택"_s};
    QTest::newRow("selected") << u"우유"_s << true << false
                              << QStringList{u"오려두기"_s, u"복사하기"_s, u"붙여넣기"_s,
                                             u"전체 선택"_s};
    QTest::newRow("read only, selected")
        << u"우유"_s << true << true << QStringList{u"복사하기"_s, u"전체 선택"_s};
}

void TestEditMenu::itemsFollowTheField()
{
    QFETCH(QString, text);
    QFETCH(bool, select);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, enabled);
    // Paste is expected to be enabled in each writable row, which presumes text on the clipboard.
    QApplication::clipboard()->setText(u"붙일 글"_s);
    QLineEdit field;
    field.setText(text); // setText leaves nothing to undo
    field.setReadOnly(readOnly);
    if (select)
        field.selectAll();
    std::unique_ptr<QMenu> menu(EditMenu::create(&field, nullptr));
    QStringList actual;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            actual.append(action->text());
    QCOMPARE(actual, enabled);
}

void TestEditMenu::itemsAct()
{
    QLineEdit field;
    QTest::keyClicks(&field, u"call"_s);
    std::unique_ptr<QMenu> menu(EditMenu::create(&field, nullptr));
    QVERIFY(item(*menu, u"실행 취소"_s)->isEnabled());
    // QLineEdit joins the four typed letters into one undo step, so a single undo empties the
    // field.
    item(*menu, u"실행 취소"_s)->trigger();
    QCOMPARE(field.text(), QString());
    menu.reset(EditMenu::create(&field, nullptr));
    item(*menu, u"다시 실행"_s)->trigger();
    QCOMPARE(field.text(), u"call"_s);
    QVERIFY(!item(*menu, u"전체 선택"_s)->isEnabled()); // the menu shows the field as it was
    menu.reset(EditMenu::create(&field, nullptr));
    item(*menu, u"전체 선택"_s)->trigger();
    // The previous menu was made before anything was selected, so cut needs a new one.
    menu.reset(EditMenu::create(&field, nullptr));
    item(*menu, u"오려두기"_s)->trigger();
    QCOMPARE(field.text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), u"call"_s);
    item(*menu, u"붙여넣기"_s)->trigger();
    QCOMPARE(field.text(), u"call"_s);
}

void TestEditMenu::ctrlShiftZRedoes()
{
    QLineEdit field;
    EditMenu::install(&field);
    QCOMPARE(field.contextMenuPolicy(), Qt::CustomContextMenu);
    QTest::keyClicks(&field, u"abc"_s);
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), QString());
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(field.text(), u"abc"_s);
}

// Widgets and the clipboard need a QApplication.
QTEST_MAIN(TestEditMenu)
#include "tst_EditMenu.moc"
