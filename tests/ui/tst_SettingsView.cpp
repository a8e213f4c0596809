#include "PopupFixture.h"
#include "ui/common/Theme.h"
#include "ui/settings/SettingsView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Theme::Color)

namespace {

const QString defaults = u"9:00,13:00,18:00"_s;

QLabel* hintOf(const SettingsView& view)
{
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->wordWrap())
            return label;
    return nullptr;
}

QCheckBox* loginSwitch(const SettingsView& view)
{
    return view.findChild<QCheckBox*>();
}

} // namespace

class TestSettingsView : public QObject {
    Q_OBJECT
private slots:
    void hintDescribesTheTypedTimes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<Theme::Color>("color");
        QTest::newRow("same times, other spelling")
            << defaults << u"9:00, 13:00, 18:00"_s << u"매일 9:00 · 13:00 · 18:00에 알립니다."_s
            << Theme::Color::secondary;
        QTest::newRow("new times")
            << defaults << u"9, 13:30"_s << u"매일 9:00 · 13:30에 알립니다. Return으로 저장"_s
            << Theme::Color::secondary;
        QTest::newRow("korean half hour")
            << defaults << u"8시 반"_s << u"매일 8:30에 알립니다. Return으로 저장"_s
            << Theme::Color::secondary;
        QTest::newRow("empty") << defaults << QString()
                               << u"정기 알림만 끕니다. 개별 예약은 유지됩니다."_s
                               << Theme::Color::orange;
        QTest::newRow("separators only")
            << defaults << u" , ,"_s << u"정기 알림만 끕니다. 개별 예약은 유지됩니다."_s
            << Theme::Color::orange;
        QTest::newRow("invalid, daily times on")
            << defaults << u"25:00"_s
            << u"9:00, 13:30처럼 입력하십시오. 현재 설정은 9:00 · 13:00 · 18:00입니다."_s
            << Theme::Color::red;
        QTest::newRow("invalid, daily times off")
            << QString() << u"25:00"_s
            << u"9:00, 13:30처럼 입력하십시오. 정기 알림이 꺼져 있습니다."_s << Theme::Color::red;
    }
    void hintDescribesTheTypedTimes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        QFETCH(Theme::Color, color);
        PopupFixture f;
        Store& store = f.open();
        QVERIFY(store.setTimes(stored));
        SettingsView view(&store, &f.desktop);
        QCOMPARE(view.timesField()->text(), stored);

        view.timesField()->clear();
        typeInto(view.timesField(), typed);
        QLabel* label = hintOf(view);
        QVERIFY(label);
        QCOMPARE(label->text(), hint);
        QCOMPARE(label->palette().color(QPalette::WindowText), Theme::color(color, view.palette()));
        // Typing alone stores nothing.
        QCOMPARE(store.timesText(), stored);
    }

    void commitStoresValidTimesOnEachOccasion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("occasion");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("return normalises")
            << u"9, 13:30"_s << u"return"_s << u"9:00,13:30"_s << u"9:00,13:30"_s;
        QTest::newRow("korean phrase") << u"8시 반"_s << u"return"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("empty turns daily off")
            << QString() << u"return"_s << QString() << QString();
        QTest::newRow("invalid keeps both") << u"25:00"_s << u"return"_s << defaults << u"25:00"_s;
        QTest::newRow("focus leaves the field")
            << u"8시 반"_s << u"focus"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("panel hides") << u"8시 반"_s << u"hide"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("host commits") << u"8시 반"_s << u"commit"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("invalid on hiding") << u"25:00"_s << u"hide"_s << defaults << u"25:00"_s;
    }
    void commitStoresValidTimesOnEachOccasion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, occasion);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        PopupFixture f;
        Store& store = f.open();
        QWidget window;
        auto* view = new SettingsView(&store, &f.desktop, &window);
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->timesField()->setFocus();
        view->timesField()->clear();
        typeInto(view->timesField(), typed);
        QCOMPARE(store.timesText(), defaults);

        if (occasion == u"return")
            QTest::keyClick(view->timesField(), Qt::Key_Return);
        else if (occasion == u"focus")
            elsewhere->setFocus();
        else if (occasion == u"hide")
            view->hide();
        else
            view->commit();
        QCOMPARE(store.timesText(), stored);
        QCOMPARE(view->timesField()->text(), field);
    }

    void loginSwitchShowsTheRealState_data()
    {
        QTest::addColumn<bool>("startsOn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<bool>>("requests");
        QTest::newRow("on works") << false << false << true << QList<bool>{true};
        QTest::newRow("off works") << true << false << false << QList<bool>{false};
        // Put back, which is a change of its own: the opposite request runs once.
        QTest::newRow("on fails") << false << true << false << QList<bool>{true, false};
        QTest::newRow("off fails") << true << true << true << QList<bool>{false, true};
    }
    void loginSwitchShowsTheRealState()
    {
        QFETCH(bool, startsOn);
        QFETCH(bool, fails);
        QFETCH(bool, shown);
        QFETCH(QList<bool>, requests);
        PopupFixture f;
        Store& store = f.open();
        f.desktop.loginOn = startsOn;
        f.desktop.loginFails = fails;
        SettingsView view(&store, &f.desktop);
        QCheckBox* login = loginSwitch(view);
        QCOMPARE(login->text(), u"로그인할 때 자동 실행"_s);
        QCOMPARE(login->isChecked(), startsOn);
        QVERIFY(f.desktop.loginRequests.isEmpty()); // showing the panel changes nothing

        login->click();
        QCOMPARE(login->isChecked(), shown);
        QCOMPARE(f.desktop.loginRequests, requests);
        QCOMPARE(f.desktop.loginOn, shown);
    }

    void aiRowNamesTheProviderAndOpensOnboarding()
    {
        PopupFixture f;
        Store& store = f.open();
        SettingsView view(&store, &f.desktop);
        const auto shows = [&view](const QString& text) {
            for (QLabel* label : view.findChildren<QLabel*>())
                if (label->text() == text)
                    return true;
            return false;
        };
        QVERIFY(shows(u"AI 없이"_s));
        store.setProvider(Provider::gemini);
        QVERIFY(shows(u"Gemini CLI"_s));

        QSignalSpy onboarding(&view, &SettingsView::openOnboardingRequested);
        QPushButton* change = view.findChild<QPushButton*>();
        QCOMPARE(change->text(), u"AI 연결 바꾸기"_s);
        change->click();
        QCOMPARE(onboarding.count(), 1);
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_SettingsView.moc"
