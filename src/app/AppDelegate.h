#pragma once

#include "ConnectLink.h"
#include "ConnectLinkDialogs.h"
#include "GuideQueue.h"
#include "OnboardingModel.h"
#include "Store.h"

#include <QObject>
#include <QSettings>
#include <QStringList>

class FileMover;
class ProcessLauncher;

// The one long-lived object of the running app: it owns the store, the guide queue and the
// connection model, and handles what the command line and later starts ask. The scheduler
// joins once the reminder window exists: a reminder fired with nowhere to show it is lost.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The platform's services are kept, not owned, and must outlive the delegate.
    AppDelegate(ProcessLauncher& launcher, const FileMover& mover);

    // The start-up sequence, with the first start's own arguments.
    void start(const QStringList& arguments);
    // Arguments that a later start handed over.
    void handOff(const QStringList& arguments);

private:
    void openLinks(const QStringList& arguments);
    void showOnboarding();

    QSettings m_settings;
    Store m_store;
    GuideQueue m_queue;
    OnboardingModel m_onboarding;
    ConnectLinkDialogs m_dialogs;
    ConnectLink m_connectLink;
};
