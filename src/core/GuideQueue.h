#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

class Store;

// Writes AI guides one at a time on its own worker thread "ruk.guide". What is pending
// lives in the to-dos themselves; the queue keeps no list.
class GuideQueue : public QObject {
    Q_OBJECT
public:
    // The store is read and written only on the main thread, through queued hops.
    explicit GuideQueue(Store* store, QObject* parent = nullptr);
    ~GuideQueue() override;

    // Returns at once; may be called from any thread.
    void enqueue(const QUuid& id);

    // The prompt for a to-do text, dated today in the local zone.
    static QString guidePrompt(const QString& text);
};
