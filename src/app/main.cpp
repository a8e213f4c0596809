#include "AppInfo.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AppInfo::ensureDataDir();
    return 0;
}
