#pragma once

#include <QList>
#include <QMessageLogContext>
#include <QString>

// Without a display Qt ends the process with advice to reinstall it, which sends users the
// wrong way. While the guard lives, Qt's messages are held back; if Qt gives up, the user
// reads in Korean and English that a graphical session is needed and the process exits 1.
class GraphicalSession {
public:
    GraphicalSession();
    // Passes the held-back messages on: the display opened, so they are worth reading.
    ~GraphicalSession();

    GraphicalSession(const GraphicalSession&) = delete;
    GraphicalSession& operator=(const GraphicalSession&) = delete;

    static const char* missingMessage();

private:
    struct Held {
        QtMsgType type;
        QString category;
        QString text;
    };
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    static inline QtMessageHandler s_previous = nullptr;
    static inline QList<Held> s_held;
};
