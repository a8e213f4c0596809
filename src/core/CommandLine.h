#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. Options match only as whole arguments, anywhere in the list.
// Qt's own options (-platform, -session from the session manager, -style…) pass; any other
// argument that starts with "-", up to a "--", is an unknown option.
struct CommandLine {
    bool testConnect = false;
    bool onboarding = false;
    bool remindNow = false;
    bool showPopover = false;
    bool help = false;    // --help or -h
    bool version = false; // --version
    bool hasLink = false; // a ramong:// or ruk:// link, scheme in any case
    QString unknown;      // the first unknown option, empty when there is none
    QString missingValue; // the first option whose value is missing, empty when none

    // Commands that do one thing and exit; each option takes the values after it.
    bool syncNow = false;              // --sync-now
    QStringList syncSetup;             // --sync-setup URL USER
    std::optional<QString> syncList;   // --sync-list NAME, with --sync-setup
    std::optional<QString> exportFile; // --export FILE
    std::optional<QString> importFile; // --import FILE
    std::optional<QString> addPhrase;  // --add PHRASE
    bool list = false;                 // --list
    // Those of them given, in order: more than one would do one and drop the others unsaid.
    QStringList commands;

    static CommandLine parse(const QStringList& arguments);

    // The text of --help, each line ended by "\n".
    static QString usage();

    // What an unknown option prints on standard error before the usage.
    QString unknownMessage() const;

    // Whether a second start should hand its arguments to the running copy.
    bool handsOff() const { return hasLink || onboarding || remindNow || showPopover; }
    // The sync helper's arguments after --data DIR, or none when no sync command was given.
    QStringList syncHelperArguments() const;
    // What a missing value prints on standard error before the usage.
    QString missingValueMessage() const;
    // What more than one command prints on standard error before the usage.
    QString twoCommandsMessage() const;
};
