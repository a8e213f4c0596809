/*
 * Table tests for CommandLine::parse, which needs no running application because it works on a
 * plain list of strings. The options table covers on/off flags, links and the first unknown
 * option, including which of Qt's own options are let through. The commands table covers options
 * that take values, what they become for the sync helper, and what is recorded when a value is
 * missing. Each row feeds one argument list to parse and compares the fields of the result.
 */
#include "core/CommandLine.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("set"); // the flags that are on, in a fixed order
        QTest::addColumn<QString>("unknown");

        QTest::newRow("nothing") << QStringList{} << u""_s << u""_s;
        // The upper-case scheme still counts as a link here, and flags are found on either side of
        // it.
        QTest::newRow("ours anywhere, with a link")
            << QStringList{u"--remind-now"_s, u"RUK://connect"_s, u"--onboarding"_s,
                           u"--show-popover"_s}
            << u"onboarding remindNow showPopover link"_s << u""_s;
        // The expected names follow the list in options(), not the order typed: -h comes first
        // here, yet testConnect leads.
        QTest::newRow("information") << QStringList{u"-h"_s, u"--version"_s, u"--test-connect"_s}
                                     << u"testConnect help version"_s << u""_s;
        QTest::newRow("plain words are no options")
            << QStringList{u"notes.txt"_s, u"https://example.com"_s} << u""_s << u""_s;
        QTest::newRow("a value glued on makes it unknown")
            << QStringList{u"--show-popover=1"_s} << u""_s << u"--show-popover=1"_s;
        // Names must match whole, so --onboardingx does not switch onboarding on. Parsing goes on
        // after an unknown option: --onboarding still counts, while --bogus is not reported
        // because only the first unknown is kept.
        QTest::newRow("the first unknown is named")
            << QStringList{u"--onboardingx"_s, u"--bogus"_s, u"--onboarding"_s} << u"onboarding"_s
            << u"--onboardingx"_s;
        QTest::newRow("single dash") << QStringList{u"-x"_s} << u""_s << u"-x"_s;
        // --sync-list only has a meaning next to --sync-setup, so alone it is reported like any
        // unknown option.
        QTest::newRow("a list without a connect")
            << QStringList{u"--sync-list"_s, u"일"_s} << u""_s << u"--sync-list"_s;
        QTest::newRow("a lone dash is a word") << QStringList{u"-"_s} << u""_s << u""_s;
        QTest::newRow("after -- nothing is an option")
            << QStringList{u"--"_s, u"-weird-file-name"_s} << u""_s << u""_s;
        // The session manager restarts us with -session ID; people pass Qt's styles and screens.
        QTest::newRow("Qt's options and their values")
            << QStringList{u"-session"_s, u"10d2f3-1"_s, u"-platform"_s,     u"xcb"_s,
                           u"--style"_s,  u"Fusion"_s,   u"-style=Fusion"_s, u"-reverse"_s,
                           u"-display"_s, u":1"_s}
            << u""_s << u""_s;
        // The option takes the next argument whatever it looks like, so --bogus is its value and
        // is not reported.
        QTest::newRow("a Qt option's value is not read as ours")
            << QStringList{u"-qwindowtitle"_s, u"--bogus"_s} << u""_s << u""_s;
        QTest::newRow("Qt's flags take no value")
            << QStringList{u"-reverse"_s, u"--bogus"_s} << u""_s << u"--bogus"_s;
        // Unlike -style=Fusion above, -platform is accepted only with its value as a separate
        // argument.
        QTest::newRow("a Qt name with a value glued on")
            << QStringList{u"-platform=xcb"_s} << u""_s << u"-platform=xcb"_s;
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, set);
        QFETCH(QString, unknown);
        const CommandLine line = CommandLine::parse(arguments);
        QStringList on;
        // This order fixes how names must be written in the set column; a new flag needs an entry
        // here and its name at the same position in the rows.
        for (const auto& [flag, name] : {std::pair{line.testConnect, u"testConnect"_s},
                                         {line.onboarding, u"onboarding"_s},
                                         {line.remindNow, u"remindNow"_s},
                                         {line.showPopover, u"showPopover"_s},
                                         {line.help, u"help"_s},
                                         {line.version, u"version"_s},
                                         {line.hasLink, u"link"_s}})
            if (flag)
                on << name;
        QCOMPARE(on.join(u' '), set);
        QCOMPARE(line.unknown, unknown);
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("helper"); // what the sync helper is given after --data
        QTest::addColumn<QString>("phrase");     // --add's, "-" for none
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("commands");

        QTest::newRow("sync now") << QStringList{u"--sync-now"_s} << QStringList{u"--sync"_s}
                                  << u"-"_s << u""_s << QStringList{u"--sync-now"_s};
        QTest::newRow("setup takes two values")
            << QStringList{u"--sync-setup"_s, u"https://dav.example.com/"_s, u"me"_s}
            << QStringList{u"--connect"_s, u"https://dav.example.com/"_s, u"me"_s} << u"-"_s
            << u""_s << QStringList{u"--sync-setup"_s};
        // The list may come before the command, but the helper gets it last, after the address and
        // user. It is part of the setup, so commands names only --sync-setup.
        QTest::newRow("setup with its list, on either side")
            << QStringList{u"--sync-list"_s, u"일"_s, u"--sync-setup"_s,
                           u"https://dav.example.com/"_s, u"me"_s}
            << QStringList{u"--connect"_s, u"https://dav.example.com/"_s, u"me"_s, u"--list"_s,
                           u"일"_s}
            << u"-"_s << u""_s << QStringList{u"--sync-setup"_s};
        QTest::newRow("a file name that starts with a dash")
            << QStringList{u"--export"_s, u"-out.ics"_s}
            << QStringList{u"--export"_s, u"-out.ics"_s} << u"-"_s << u""_s
            << QStringList{u"--export"_s};
        // --add takes the next argument even when it is spelled like an option. The phrase is not
        // meant for the sync helper, whose arguments stay empty.
        QTest::newRow("a phrase is taken whole, dash or not")
            << QStringList{u"--add"_s, u"--list"_s} << QStringList{} << u"--list"_s << u""_s
            << QStringList{u"--add"_s};
        // A command short of a value is named in missingValue and left out of commands, so it also
        // yields no helper arguments.
        QTest::newRow("setup short of its user")
            << QStringList{u"--sync-setup"_s, u"https://dav.example.com/"_s} << QStringList{}
            << u"-"_s << u"--sync-setup"_s << QStringList{};
        QTest::newRow("add at the end")
            << QStringList{u"--add"_s} << QStringList{} << u"-"_s << u"--add"_s << QStringList{};
        // The app refuses these (exit 2) rather than do one and drop the other unsaid.
        QTest::newRow("two commands")
            << QStringList{u"--export"_s, u"a.ics"_s, u"--import"_s, u"b.ics"_s}
            << QStringList{u"--export"_s, u"a.ics"_s} << u"-"_s << u""_s
            << QStringList{u"--export"_s, u"--import"_s};
    }

    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, helper);
        QFETCH(QString, phrase);
        QFETCH(QString, missing);
        QFETCH(QStringList, commands);
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(line.syncHelperArguments(), helper);
        // The dash stands in for an unset phrase, so a row can tell no phrase from an empty one.
        QCOMPARE(line.addPhrase.value_or(u"-"_s), phrase);
        QCOMPARE(line.missingValue, missing);
        QCOMPARE(line.commands, commands);
        // Holds for each row: even --add followed by --list must not switch the list flag on,
        // since the word was used up as the phrase.
        QVERIFY(!line.list);
        QCOMPARE(line.unknown, QString());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
