#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// Ends the run when an expectation fails, naming its line and what it was about, since the
// aborting frame alone is the same for every check of a target.
inline void check(bool condition, const QString& about = QString(),
                  unsigned line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed at line %u\n%s\n", line, about.toUtf8().constData());
    std::abort();
}
