#pragma once

#include "FakeDesktop.h"
#include "StoreFixture.h"
#include "core/autosync/SyncStatus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

// The shared store fixture, and a desktop for the views on it.
struct PopupFixture : StoreFixture {
    FakeDesktop desktop;
    SyncStatus sync;

    // A store whose "now" is `now`, whatever the machine's clock says.
    Store& openAt(const QDateTime& now)
    {
        return open(StoreParts{nullptr, [now] { return now; }, {}});
    }
};

// Types `text` key by key as a keyboard would, Hangul included (QTest::keyClicks takes Latin-1
// only).
inline void typeInto(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}
