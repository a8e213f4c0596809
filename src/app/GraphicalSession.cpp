/*
 * Swaps Qt's process-wide message handler while an instance lives and queues what arrives in
 * static storage, as a handler is a plain function without an object. The saved handler and the
 * queue are shared, so two instances must not overlap.
 */
#include "app/GraphicalSession.h"

#include <cstdio>
#include <cstdlib>

GraphicalSession::GraphicalSession()
{
    s_previous = qInstallMessageHandler(&GraphicalSession::handle);
}

GraphicalSession::~GraphicalSession()
{
    // Restored before the replay, so nothing is appended to the list while it is walked.
    qInstallMessageHandler(s_previous);
    for (const Held& held : std::as_const(s_held)) {
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (s_previous)
            s_previous(held.type, context, held.text);
        else
            qt_message_output(held.type, context, held.text);
    }
    s_held.clear();
}

const char* GraphicalSession::missingMessage()
{
    return "라몽은 그래픽 세션(X11 또는 Wayland 데스크톱)에서만 실행됩니다. 데스크톱에 "
           "로그인한 뒤 그 안의 터미널이나 앱 메뉴에서 실행하세요.\n"
           "Ramong needs a graphical session (an X11 or Wayland desktop); start it from a "
           "terminal or the menu inside your desktop session.\n";
}

void GraphicalSession::handle(QtMsgType type, const QMessageLogContext& context,
                              const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs(missingMessage(), stderr);
        std::fflush(stderr);
        // Skips static destructors and exit handlers, hence the flush by hand.
        std::_Exit(1);
    }
    s_held.append({type, QString::fromUtf8(context.category), text});
}
