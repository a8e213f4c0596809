#pragma once

#include "ui/common/Desktop.h"

#include <QList>
#include <QUrl>

#include <utility>

// The desktop as the views' tests see it: it opens nothing and keeps what it was asked,
// answers questions in advance, and can be told that registering the start at login fails.
// Header only, for the tests that link the views; the support library itself stays Qt Core.
class FakeDesktop : public Desktop {
public:
    QList<QUrl> opened;
    QList<std::pair<Provider, QString>> logins;
    QList<Question> asked;
    bool answer = true;
    bool loginOn = false;
    bool loginFails = false;
    QList<bool> loginRequests;

    void openUrl(const QUrl& url) override { opened.append(url); }
    void openLoginTerminal(Provider provider, const QString& path) override
    {
        logins.append(std::pair{provider, path});
    }
    bool startsAtLogin() const override { return loginOn; }
    bool setStartsAtLogin(bool on) override
    {
        loginRequests.append(on);
        if (loginFails)
            return false;
        loginOn = on;
        return true;
    }
    bool ask(QWidget*, const Question& question) override
    {
        asked.append(question);
        return answer;
    }
};
