#pragma once

#include <QObject>

// Hears NetworkManager on the system bus say that the machine reaches the internet again, so a
// sync that failed while offline is tried at once instead of at its next back-off. A bus
// signal costs nothing while idle; without NetworkManager (or a system bus) it never speaks,
// and the back-off alone notices the network's return.
class NetworkWatch : public QObject {
    Q_OBJECT
public:
    explicit NetworkWatch(QObject* parent = nullptr);

signals:
    void cameBack();

private slots:
    void stateChanged(uint state);

private:
    uint m_state = 0;
};
