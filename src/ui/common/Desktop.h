#pragma once

#include "core/connect/Provider.h"

#include <QString>
#include <QUrl>

class QMessageBox;
class QWidget;

// A question with two answers, asked modally.
struct Question {
    QString text;            // the message, always visible
    QString informativeText; // optional second paragraph
    QString acceptText;      // e.g. "모두 지우기"
    QString rejectText;      // e.g. "취소"
    bool destructive = false;
};

// What the views need of the desktop they run on and of the person in front of it. The app
// hands in the Linux implementation; tests hand in their own and answer questions in advance.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Opens a web address in the user's browser; failures are the desktop's to show.
    virtual void openUrl(const QUrl& url) = 0;
    // Starts the tool's login in a terminal window.
    virtual void openLoginTerminal(Provider provider, const QString& path) = 0;
    // Whether the app is registered to start when the user logs in.
    virtual bool startsAtLogin() const = 0;
    // Registers or unregisters the start at login; false when that failed.
    virtual bool setStartsAtLogin(bool on) = 0;
    // Asks modally with a message box; true for the accepting answer.
    virtual bool ask(QWidget* parent, const Question& question);

protected:
    // The message box of a question, ready to be shown, and whether its answer accepts.
    static void prepareQuestion(QMessageBox& box, const Question& question);
    static bool acceptedQuestion(const QMessageBox& box);
};
