#pragma once

#include <QUrl>

// What the views need of the desktop they run on. The app hands in the Linux implementation;
// tests hand in their own.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Opens a web address in the user's browser; failures are the desktop's to show.
    virtual void openUrl(const QUrl& url) = 0;
    // Whether the app is registered to start when the user logs in.
    virtual bool startsAtLogin() const = 0;
    // Registers or unregisters the start at login; false when that failed.
    virtual bool setStartsAtLogin(bool on) = 0;
};
