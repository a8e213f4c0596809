#pragma once

#include "app/AppDesktop.h"
#include "app/AppSync.h"
#include "app/ConnectLinkDialogs.h"
#include "core/autosync/SyncStatus.h"
#include "core/connect/ConnectLink.h"
#include "core/connect/OnboardingModel.h"
#include "core/time/Scheduler.h"
#include "core/todos/Store.h"
#include "core/tools/GuideQueue.h"
#include "ui/common/MinuteClock.h"
#include "ui/reminder/ReminderList.h"

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class FileMover;
class HotKey;
class MainView;
class PopupWindow;
class ProcessLauncher;
class QSessionManager;
class Tray;
class ViewWindow;

// The one long-lived object of the running app: it owns the store, the guide queue, the
// connection model, the scheduler, the tray icon with its popup, both windows and the hot
// key, and handles what the command line and later starts ask. Windows and views are built
// when first shown, so an idle app costs little more than its tray icon.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The tray icon and its menu, put up before the delegate loads the list; no icon where
    // there is no tray.
    struct EarlyTray {
        std::unique_ptr<QMenu> menu;
        std::unique_ptr<Tray> tray;
    };
    // Shows the icon without a count, out to the display at once, so the panel shows the app
    // while the list loads. Nothing the icon offers can run before the list is there: clicks
    // are read once the event loop runs, and the delegate loads the list before that.
    static EarlyTray showTray();

    // The platform's services are kept, not owned, and must outlive the delegate.
    // `readOnly`: the data folder could not take the lock, so the to-do file is only read.
    AppDelegate(ProcessLauncher& launcher, const FileMover& mover, EarlyTray tray,
                bool readOnly = false);
    ~AppDelegate() override;

    // The start-up sequence, with the first start's own arguments.
    void start(const QStringList& arguments);
    // Arguments that a later start handed over.
    void handOff(const QStringList& arguments);
    // A later start's `--add` or `--list`, done on this app's list: the answer to send back,
    // or nothing for a plain hand-off.
    std::optional<QStringList> answer(const QStringList& arguments);

    void togglePopover();
    void showPopover();
    void updateBadge();
    // Without ids: the open to-dos that have no time of their own.
    void showReminder(const std::optional<QSet<QUuid>>& ids);
    void showOnboarding();

    // The footer's and the tray menu's quit: asks first when changes could not be saved.
    void requestQuit();
    // A termination signal: nobody can be asked, so save what can be saved and quit.
    void quitNow();
    // The session is ending.
    void commitData(QSessionManager& manager);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Everything but the tray icon, in the event loop's first round.
    void startServices(const QStringList& arguments);
    void applyOptions(const QStringList& arguments, bool atLaunch);
    void openLinks(const QStringList& arguments);
    // Fills the tray's menu and connects the icon.
    void wireTray();
    void registerLoginItemOnce();
    // Rescue copies of the list a former run wrote at exit: the user decides whether to merge.
    void offerRescueCopies();
    // Ends the event loop, also while an alert holds one of its own.
    void leave();
    // Ctrl+Q in the window quits, through the quit guard.
    void addQuitKey(QWidget* window);
    // Stores what the composer holds, so a quit does not lose it.
    void keepDraft();
    PopupWindow* popup();
    void closePopup();
    MainView* createMainView(QWidget* parent);
    QWidget* createReminderView(QWidget* parent);
    QWidget* createOnboardingView(QWidget* parent);

    QSettings m_settings;
    Store m_store;
    GuideQueue m_queue;
    OnboardingModel m_onboarding;
    ConnectLinkDialogs m_dialogs;
    ConnectLink m_connectLink;
    AppDesktop m_desktop;
    SyncStatus m_syncStatus;
    AppSync m_sync;
    MinuteClock m_clock;
    std::unique_ptr<Scheduler> m_scheduler;
    ReminderList m_reminders;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<ViewWindow> m_reminderWindow;
    std::unique_ptr<ViewWindow> m_onboardingWindow;
    // What the tray icon shows now: the open count, in the ink that suits the panel, with a
    // rim while the panel is unknown.
    struct Badge {
        int count;
        QRgb ink;
        bool rim;
        bool operator==(const Badge&) const = default;
    };
    std::optional<Badge> m_badge;
};
