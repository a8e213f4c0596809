#pragma once

#include <QRegularExpression>
#include <QString>

#include <cstdlib>

// A pattern written into the source, compiled once by its caller's static. A pattern that does
// not compile is a programming error: stopping at once beats a reader that never matches.
inline QRegularExpression fixedRegex(const QString& pattern,
                                     QRegularExpression::PatternOptions options)
{
    QRegularExpression re(pattern, options);
    if (!re.isValid())
        std::abort();
    return re;
}
