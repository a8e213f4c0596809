#include "app/AppDelegate.h"

#include "app/PopupWindow.h"
#include "app/QuitGuard.h"
#include "app/SyncHelper.h"
#include "app/TrayIconImage.h"
#include "app/ViewWindow.h"
#include "core/AppInfo.h"
#include "core/todos/TodoCommands.h"
#include "core/tools/ToolSearch.h"
#include "platform/SystemEvents.h"
#include "platform/WallClockTimer.h"
#include "platform/linux/FreedMemory.h"
#include "platform/linux/HotKey.h"
#include "platform/linux/Tray.h"
#include "platform/linux/TrustedPath.h"
#include "platform/linux/WindowPlacement.h"
#include "ui/common/Theme.h"
#include "ui/main/MainView.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/reminder/ReminderView.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The composer's entry not yet added when the app last quit.
const QString draftKey = QStringLiteral("draft");

struct BadgeLook {
    QColor ink;
    TrayIconImage::Rim rim;
};

// Where the tray shows what is behind the icon, the ink is chosen against that. A host that
// draws the named symbolic mark recolours it; one that shows only the pictures tells us nothing
// of its panel, so they carry a rim of the other ink.
BadgeLook badgeLook(const Tray& tray)
{
    const std::optional<QColor> panel = tray.panelColour();
    if (panel)
        return {TrayIconImage::inkOn(*panel), TrayIconImage::Rim::none};
    return {TrayIconImage::ink(Theme::isDark(QGuiApplication::palette())),
            TrayIconImage::Rim::contrasting};
}

bool has(const QStringList& arguments, QStringView option)
{
    return arguments.contains(option);
}

// The app's folder in the session's runtime folder, where a rescue copy of the list can go
// when the disk is full; empty without a runtime folder.
QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) ? runtime + QStringLiteral("/ramong") : QString();
}

} // namespace

AppDelegate::AppDelegate(ProcessLauncher& launcher, const FileMover& mover, EarlyTray tray,
                         bool readOnly)
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ruk"),
                 QStringLiteral("Ruk"))
    , m_store(&m_settings, StoreParts{&mover, systemClock(),
                                      [](Provider provider, const QString& path) {
                                          return acceptsTrusted(provider, path,
                                                                &TrustedPath::isTrustedFile);
                                      },
                                      runtimeFolder(), readOnly, /*saveInBackground=*/true,
                                      &FreedMemory::giveBack})
    , m_queue(&m_store, launcher)
    , m_onboarding(
          &m_store, [&launcher](Provider provider) { return detectPath(launcher, provider); },
          [&launcher](Provider provider, const QString& path) {
              return AIRunner::test(launcher, provider, path);
          })
    , m_dialogs([this] { showOnboarding(); })
    , m_connectLink(&m_onboarding, &m_dialogs, &TrustedPath::isTrustedFile)
    , m_desktop(launcher)
    , m_sync(launcher, m_store, m_syncStatus, SyncHelper::find())
    , m_menu(std::move(tray.menu))
    , m_tray(std::move(tray.tray))
{
    m_onboarding.setClipboard([](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
}

AppDelegate::~AppDelegate() = default;

AppDelegate::EarlyTray AppDelegate::showTray()
{
    EarlyTray early{std::make_unique<QMenu>(), nullptr};
    early.tray = Tray::create(early.menu.get());
    if (!early.tray)
        return early;
    const BadgeLook look = badgeLook(*early.tray);
    early.tray->setIcon(TrayIconImage::icon(0, look.ink, look.rim));
    early.tray->setToolTip(AppInfo::name());
    early.tray->show();
    // Sent now rather than at the loop's first round, so the tray embeds the icon while the
    // list loads. No event is handled here: a hand-off read now would find no one to take it.
    WindowPlacement::flush();
    return early;
}

void AppDelegate::start(const QStringList& arguments)
{
    // Only the tray icon's count comes before the event loop; the rest is set up in the
    // loop's first round, before any hand-off from a later start is read.
    wireTray();
    updateBadge();
    QMetaObject::invokeMethod(
        this, [this, arguments] { startServices(arguments); }, Qt::QueuedConnection);
}

void AppDelegate::startServices(const QStringList& arguments)
{
    // Guides cut short by the last quit are written now.
    m_store.enqueuePending();

    // Queued, so the count is taken from the list once the change is stored.
    connect(&m_store, &Store::todosChanged, this, &AppDelegate::updateBadge, Qt::QueuedConnection);
    // The mark follows the desktop's switch between a light and a dark scheme.
    qApp->installEventFilter(this);
    // Every way out (the quit guard, a signal, the session's end) passes here.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::keepDraft);

    m_hotKey = HotKey::create();
    connect(m_hotKey.get(), &HotKey::pressed, this, &AppDelegate::showPopover);

    registerLoginItemOnce();

    // Its system-bus and time-zone watches are made here, after the icon is up; a reminder
    // that fell due before the start still fires on this first check.
    m_scheduler =
        std::make_unique<Scheduler>(m_store, WallClockTimer::create(), SystemEvents::create());
    connect(m_scheduler.get(), &Scheduler::onFire, this,
            [this](const QSet<QUuid>& ids) { showReminder(ids); });
    m_scheduler->start();

    // Nothing at all without a connected account.
    m_sync.watch(m_scheduler->events());
    m_sync.start();
    // The labels that wait for midnight (오늘, 내일) follow a clock set, a new zone or a sleep.
    for (auto signal :
         {&SystemEvents::woke, &SystemEvents::clockChanged, &SystemEvents::timeZoneChanged})
        connect(m_scheduler->events(), signal, &m_clock, &MinuteClock::tickNow);

    if (!m_store.onboarded())
        showOnboarding();
    applyOptions(arguments, true);
    openLinks(arguments);
    offerRescueCopies();
}

void AppDelegate::offerRescueCopies()
{
    // Left by a termination while saves failed; asked at every start until taken.
    for (const QString& path : m_store.rescueCopies()) {
        const bool take = m_desktop.ask(
            nullptr, {QStringLiteral("지난번에 저장하지 못한 할 일이 남아 있어요."),
                      QStringLiteral("종료할 때 할 일 파일에 쓰지 못한 목록을 %1에 남겨 뒀어요. "
                                     "지금 목록에 합칠까요?")
                          .arg(path),
                      QStringLiteral("합치기"), QStringLiteral("나중에"), false});
        if (take)
            m_store.takeRescueCopy(path);
    }
}

void AppDelegate::handOff(const QStringList& arguments)
{
    applyOptions(arguments, false);
    openLinks(arguments);
}

std::optional<QStringList> AppDelegate::answer(const QStringList& arguments)
{
    if (!TodoCommands::asks(arguments))
        return std::nullopt;
    return TodoCommands::encode(TodoCommands::answer(m_store, arguments));
}

void AppDelegate::applyOptions(const QStringList& arguments, bool atLaunch)
{
    // At launch the first start has already opened onboarding when it is not done yet.
    if (has(arguments, u"--onboarding") && (!atLaunch || m_store.onboarded()))
        showOnboarding();
    if (has(arguments, u"--remind-now"))
        showReminder(std::nullopt);
    if (has(arguments, u"--show-popover")) {
        // At launch the tray needs a moment to place the icon the popup hangs under.
        if (atLaunch)
            QTimer::singleShot(500, this, &AppDelegate::showPopover);
        else
            showPopover();
    }
}

void AppDelegate::openLinks(const QStringList& arguments)
{
    // The link handler vets every other argument itself and ignores what is no connect link.
    QStringList links;
    for (const QString& argument : arguments)
        if (!argument.startsWith(u"--"))
            links.append(argument);
    if (!links.isEmpty())
        m_connectLink.open(links);
}

void AppDelegate::wireTray()
{
    // Some trays (GNOME's AppIndicator) open the menu on any click, so it must open the
    // popup too and offer the only way to quit.
    m_menu->addAction(QStringLiteral("열기"), this, &AppDelegate::showPopover);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("%1 종료").arg(AppInfo::name()), this,
                      &AppDelegate::requestQuit);

    if (!m_tray) {
        std::fputs("라몽: 시스템 트레이를 찾지 못했습니다. 할 일 창은 'ramong --show-popover'로 "
                   "엽니다.\n"
                   "ramong: no system tray found; open the window with 'ramong "
                   "--show-popover'.\n",
                   stderr);
        return;
    }
    connect(m_tray.get(), &Tray::activated, this, &AppDelegate::togglePopover);
    connect(m_tray.get(), &Tray::panelChanged, this, &AppDelegate::updateBadge);
}

void AppDelegate::registerLoginItemOnce()
{
    // Tried once per user, whether or not it worked; later it is the settings view's switch.
    if (m_store.autoLaunchDefaulted())
        return;
    m_desktop.setStartsAtLogin(true);
    m_store.setAutoLaunchDefaulted(true);
}

void AppDelegate::updateBadge()
{
    if (!m_tray)
        return;
    const auto& todos = m_store.todos();
    const auto count =
        int(std::count_if(todos.begin(), todos.end(), [](const Todo& todo) { return !todo.done; }));
    const BadgeLook look = badgeLook(*m_tray);
    // Most changes of the list (a guide arriving, an edit) leave the count alone; a new icon
    // would make the tray fetch every picture again.
    const bool rim = look.rim == TrayIconImage::Rim::contrasting;
    const Badge badge{count, look.ink.rgb(), rim};
    if (m_badge == badge)
        return;
    m_badge = badge;
    m_tray->setIcon(TrayIconImage::icon(count, look.ink, look.rim));
    m_tray->setOverlay(TrayIconImage::overlay(count));
    m_tray->setToolTip(QStringLiteral("%1 · 남은 할 일 %2개").arg(AppInfo::name()).arg(count));
}

PopupWindow* AppDelegate::popup()
{
    if (!m_popup) {
        m_popup = std::make_unique<PopupWindow>(m_tray ? PopupWindow::Kind::popup
                                                       : PopupWindow::Kind::normalWindow);
        MainView* view = createMainView(m_popup.get());
        m_popup->setContent(view);
        // Each showing puts the cursor in the field; what the settings panel holds is stored
        // before the popup goes, as the panel itself would on closing.
        connect(m_popup.get(), &PopupWindow::shown, view, &MainView::focusInput);
        connect(m_popup.get(), &PopupWindow::shown, &m_sync, &AppSync::popupOpened);
        connect(m_popup.get(), &PopupWindow::closed, view, &MainView::commitSettings);
        view->setDraft(m_settings.value(draftKey).toString());
        addQuitKey(m_popup.get());
        // The tray's popup comes up in front of everything, always-on-top windows (the
        // reminder, another program's) included, as a panel's own menus do.
        if (m_tray)
            WindowPlacement::keepAboveOnAllWorkspaces(m_popup.get());
    }
    return m_popup.get();
}

void AppDelegate::closePopup()
{
    if (m_popup)
        m_popup->hide();
}

void AppDelegate::togglePopover()
{
    if (m_popup && m_popup->isVisible())
        m_popup->hide();
    else if (!(m_popup && m_popup->justClosed()))
        showPopover();
}

void AppDelegate::showPopover()
{
    PopupWindow* window = popup();
    QRect anchor = m_tray ? m_tray->iconGeometry() : QRect();
    if (anchor.isNull())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    window->popUp(anchor);
    WindowPlacement::activate(window);
}

void AppDelegate::showReminder(const std::optional<QSet<QUuid>>& ids)
{
    QSet<QUuid> listed;
    if (ids) {
        listed = *ids;
    } else {
        for (const Todo& todo : m_store.activeTodos())
            listed.insert(todo.id);
    }
    // While the window is up, what it lists stays listed; a new showing starts afresh.
    if (m_reminderWindow && m_reminderWindow->isVisible())
        m_reminders.setIds(m_reminders.ids() + listed);
    else
        m_reminders.setIds(listed);

    if (!m_reminderWindow) {
        m_reminderWindow = std::make_unique<ViewWindow>(
            AppInfo::name(), ReminderView::openingSize,
            [this](QWidget* parent) { return createReminderView(parent); },
            Qt::WindowStaysOnTopHint);
        m_reminderWindow->setMinimumSize(ReminderView::minimumContentSize);
        // It comes up while the person may be typing elsewhere; a Space or Return meant for
        // that program must not close it, since the to-dos' own reminders are already spent.
        m_reminderWindow->guardKeys();
        addQuitKey(m_reminderWindow.get());
        WindowPlacement::keepAboveOnAllWorkspaces(m_reminderWindow.get());
    }
    m_reminderWindow->present();
    WindowPlacement::activate(m_reminderWindow.get());
}

void AppDelegate::showOnboarding()
{
    if (!m_onboardingWindow) {
        m_onboardingWindow = std::make_unique<ViewWindow>(
            AppInfo::name() + QStringLiteral(" 시작하기"), OnboardingView::fullSize,
            [this](QWidget* parent) { return createOnboardingView(parent); },
            ViewWindow::fixedSizeFlags);
        addQuitKey(m_onboardingWindow.get());
    }
    // A 1024×600 netbook screen is shorter than the window: it keeps its bottom bar with "완료"
    // on the screen, and the sections above scroll.
    m_onboardingWindow->setFixedSize(
        OnboardingView::fittedSize(m_onboardingWindow->availableHeightForContent()));
    m_onboardingWindow->present();
    WindowPlacement::activate(m_onboardingWindow.get());
}

void AppDelegate::addQuitKey(QWidget* window)
{
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    connect(quit, &QShortcut::activated, this, &AppDelegate::requestQuit);
}

void AppDelegate::keepDraft()
{
    // Without a popup this run, the last run's entry is still the one stored.
    if (!m_popup)
        return;
    const QString draft = static_cast<MainView*>(m_popup->content())->draft();
    if (draft.trimmed().isEmpty())
        m_settings.remove(draftKey);
    else
        m_settings.setValue(draftKey, draft);
    m_settings.sync();
}

void AppDelegate::requestQuit()
{
    // The question stands on the window the person is in, so that window does not close
    // under it.
    QWidget* parent = QApplication::activeWindow();
    if (QuitGuard::mayQuit(m_store, m_desktop, parent))
        leave();
}

void AppDelegate::quitNow()
{
    QuitGuard::saveBeforeExit(m_store);
    leave();
}

void AppDelegate::leave()
{
    // Qt's quit first closes every window, and one that refuses (an alert in its own loop
    // with no cancel button) cancels the quit unseen. The windows get their chance to
    // close; then every loop ends regardless.
    QCoreApplication::quit();
    QCoreApplication::exit(0);
}

void AppDelegate::commitData(QSessionManager& manager)
{
    if (manager.allowsInteraction()) {
        const bool quit = QuitGuard::mayQuit(m_store, m_desktop);
        manager.release();
        if (!quit)
            manager.cancel();
    } else {
        QuitGuard::saveBeforeExit(m_store);
    }
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        updateBadge();
    return QObject::eventFilter(watched, event);
}

MainView* AppDelegate::createMainView(QWidget* parent)
{
    auto* view = new MainView(&m_store, &m_clock, &m_desktop, &m_syncStatus, parent);
    if (m_hotKey)
        view->setHotKeyText(m_hotKey->nativeText());
    connect(view, &MainView::showReminderNowRequested, this, [this] {
        closePopup();
        showReminder(std::nullopt);
    });
    connect(view, &MainView::openOnboardingRequested, this, [this] {
        closePopup();
        showOnboarding();
    });
    connect(view, &MainView::quitRequested, this, &AppDelegate::requestQuit);
    connect(view, &MainView::connectSyncRequested, &m_sync, &AppSync::connectAccount);
    connect(view, &MainView::syncListChosen, &m_sync, &AppSync::chooseList);
    connect(view, &MainView::syncNowRequested, &m_sync, &AppSync::syncNow);
    connect(view, &MainView::disconnectSyncRequested, &m_sync, &AppSync::disconnectAccount);
    connect(view, &MainView::closeRequested, this, &AppDelegate::closePopup);
    return view;
}

QWidget* AppDelegate::createReminderView(QWidget* parent)
{
    auto* view = new ReminderView(&m_store, &m_reminders, &m_clock, &m_desktop, parent);
    connect(view, &ReminderView::closeRequested, parent, &QWidget::close);
    return view;
}

QWidget* AppDelegate::createOnboardingView(QWidget* parent)
{
    auto* view = new OnboardingView(&m_onboarding, &m_store, &m_desktop, parent);
    connect(view, &OnboardingView::doneRequested, parent, &QWidget::close);
    return view;
}
