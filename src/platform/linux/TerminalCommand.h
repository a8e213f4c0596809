#pragma once

#include <QString>
#include <QStringList>

// The desktop's terminal running the executable `script`: $TERMINAL first, then the usual
// terminals in order; an empty list when none is installed. What the Linux workspace starts.
QStringList terminalCommand(const QString& script);
