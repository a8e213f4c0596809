#pragma once

#include "ui/common/Desktop.h"

#include <QList>
#include <QUrl>

#include <utility>

// The desktop as views see it, keeping what they asked of it instead of opening anything.
class RecordingDesktop : public Desktop {
public:
    QList<QUrl> opened;
    QList<std::pair<Provider, QString>> logins;

    void openUrl(const QUrl& url) override { opened << url; }
    void openLoginTerminal(Provider provider, const QString& path) override
    {
        logins << std::pair{provider, path};
    }
    bool startsAtLogin() const override { return false; }
    bool setStartsAtLogin(bool) override { return true; }
};
