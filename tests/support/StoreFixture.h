#pragma once

#include "core/todos/Store.h"
#include "core/todos/TodoJson.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// A real store on a data folder and a settings file of the test's own. Header only: it needs
// the core, which tests that include it link; the support library stays Qt Core only.
struct StoreFixture {
    QTemporaryDir tmp;
    // Where the settings live below the folder: a test that blocks the settings folder names
    // one of its own ("config/Ruk.ini").
    const QString settingsName;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Store> store;

    explicit StoreFixture(const QString& settingsFile = QStringLiteral("settings.ini"))
        : settingsName(settingsFile)
        , settings(freshSettings())
    {
    }

    // The settings file read afresh, as a later start reads it.
    std::unique_ptr<QSettings> freshSettings() const
    {
        return std::make_unique<QSettings>(tmp.filePath(settingsName), QSettings::IniFormat);
    }
    QString dataDir() const { return tmp.filePath(QStringLiteral("Ruk")); }
    QString todoFile() const { return dataDir() + QStringLiteral("/todos.json"); }

    // The to-do file a store opened next reads.
    void writeTodos(const QList<Todo>& todos) const
    {
        QDir().mkpath(dataDir());
        QFile file(todoFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(encodeTodoList(todos));
    }
    QByteArray fileText() const
    {
        QFile file(todoFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A tool chosen in the settings ("none" and "web" have no program; the others get one that
    // exists everywhere).
    void chooseProvider(const QString& provider)
    {
        settings->setValue(QStringLiteral("provider"), provider);
        if (provider != u"none" && provider != u"web")
            settings->setValue(QStringLiteral("providerPath"), QStringLiteral("/usr/bin/true"));
        settings->sync();
    }

    // Closes the store opened before, if any, and opens a new one with `parts`: a later start.
    Store& open(const StoreParts& parts = {})
    {
        store.reset();
        settings = freshSettings();
        store = std::make_unique<Store>(tmp.path(), settings.get(), parts);
        return *store;
    }
    // A folder where the to-do file should be: it cannot be read, whoever runs the test, so
    // the store blocks it for the run.
    Store& openBlocked(const StoreParts& parts = {})
    {
        QDir().mkpath(todoFile());
        return open(parts);
    }
    // A plain file in place of the data folder makes every later save fail, root or not.
    void breakSaving() const
    {
        QDir(dataDir()).removeRecursively();
        QFile blocker(dataDir());
        blocker.open(QIODevice::WriteOnly);
    }
    void repairSaving() const
    {
        QFile::remove(dataDir());
        QDir().mkpath(dataDir());
    }
};
