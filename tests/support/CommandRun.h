#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of a program from a terminal or a script: what it printed and how it ended.
struct CommandRun {
    int exitCode = -1; // -1: it crashed or outlived the wait
    QString out;
    QString err;
};

// Runs `program` to its end with `input` on its standard input, then closed.
CommandRun
runCommand(const QString& program, const QStringList& arguments, const QString& input = {},
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
           int waitMs = 90000);
