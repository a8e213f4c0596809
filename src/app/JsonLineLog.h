#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QString>

// The test hooks' logs: each event one compact JSON line appended to the file a test named.
// A file that cannot be opened only leaves the test without its line.
inline void appendJsonLine(const QString& path, const QJsonDocument& line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toJson(QJsonDocument::Compact) + '\n');
}
