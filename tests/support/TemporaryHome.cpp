/*
 * Redirects the process's home variables into a temporary folder and puts the old values back
 * while that folder still exists.
 */
#include "TemporaryHome.h"

#include <QFile>

namespace {

void restore(const char* name, const QByteArray& value)
{
    // A variable that was unset was saved as a null array; it is unset again, not left empty.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

TemporaryHome::TemporaryHome()
    : m_home(qgetenv("HOME"))
    , m_dataHome(qgetenv("XDG_DATA_HOME"))
    , m_configHome(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", QFile::encodeName(path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral("config"))));
}

TemporaryHome::~TemporaryHome()
{
    restore("HOME", m_home);
    restore("XDG_DATA_HOME", m_dataHome);
    restore("XDG_CONFIG_HOME", m_configHome);
}
