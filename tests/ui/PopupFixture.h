#pragma once

#include "FakeDesktop.h"
#include "core/autosync/SyncStatus.h"
#include "core/todos/Store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A real store on a data folder and a settings file of the test's own.
struct PopupFixture {
    QTemporaryDir tmp;
    QSettings settings{tmp.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    std::unique_ptr<Store> store;
    FakeDesktop desktop;
    SyncStatus sync;

    QString dataDir() const { return tmp.filePath(QStringLiteral("Ruk")); }

    Store& open()
    {
        store = std::make_unique<Store>(tmp.path(), &settings);
        return *store;
    }
    // A store whose "now" is `now`, whatever the machine's clock says.
    Store& openAt(const QDateTime& now)
    {
        store = std::make_unique<Store>(tmp.path(), &settings,
                                        StoreParts{nullptr, [now] { return now; }, {}});
        return *store;
    }
    // A folder where the to-do file should be: the file cannot be read, so it is blocked.
    Store& openBlocked()
    {
        QDir().mkpath(dataDir() + QStringLiteral("/todos.json"));
        return open();
    }
    // A plain file in place of the data folder makes every later save fail.
    void breakSaving() const
    {
        QDir(dataDir()).removeRecursively();
        QFile blocker(dataDir());
        blocker.open(QIODevice::WriteOnly);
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
