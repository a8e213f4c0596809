#pragma once

#include <QString>

// The user's login shell: the password database's entry, else $SHELL, else /bin/sh.
namespace LoginShell {
QString path();
}
