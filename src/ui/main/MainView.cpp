/*
 * Lays out the popup as one column and keeps its texts in step with the store, the clock and the
 * sync status. Signals from those objects lead to small refresh methods, which recompute their
 * part from the current state instead of tracking what changed. The settings panel exists only
 * while it is open: toggleSettings creates and deletes it, and the pointer to it doubles as the
 * open flag. The subtitle can also go stale with time alone, so refreshSubtitle keeps the next
 * reminder it found, and toSubtitleChange tells the clock from it how long the text holds.
 */
#include "ui/main/MainView.h"

#include "core/AppInfo.h"
#include "core/autosync/SyncStatus.h"
#include "core/time/QuickReminder.h"
#include "core/time/TimeList.h"
#include "core/todos/Store.h"
#include "ui/common/AppHeader.h"
#include "ui/common/Divider.h"
#include "ui/common/Icons.h"
#include "ui/common/MinuteClock.h"
#include "ui/common/SaveNotice.h"
#include "ui/common/Theme.h"
#include "ui/main/BorderlessButton.h"
#include "ui/main/Composer.h"
#include "ui/main/ComposerField.h"
#include "ui/settings/SettingsView.h"
#include "ui/todos/TodoListView.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Adding the content to the layout makes the slot its parent, so hiding the slot hides the content
// together with its margins. The save notice relies on this: its 10 pixels below vanish with it.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(content);
    return slot;
}

} // namespace

// The widgets are created in the initializer list because buildHeader and buildFooter merely
// label, arrange and connect them.
MainView::MainView(Store* store, MinuteClock* clock, Desktop* desktop, SyncStatus* sync,
                   QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(clock)
    , m_desktop(desktop)
    , m_sync(sync)
    , m_header(new AppHeader(QString(), this))
    , m_settingsButton(new BorderlessButton(this))
    , m_settingsSlot(new QWidget(this))
    , m_composer(new Composer(store, clock, this))
    , m_noticeSlot(padded(new SaveNotice(store, this), 16, 0, 16, 10, this))
    , m_list(new TodoListView(store, clock, desktop, this))
    , m_remindNow(new BorderlessButton(QStringLiteral("지금 띄우기"), this))
    , m_quit(new BorderlessButton(AppInfo::name() + QStringLiteral(" 종료"), this))
    , m_hotKey(new QLabel(this))
{
    setFixedSize(viewSize);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    // The slot gets its layout here but no panel yet; toggleSettings fills it. Hidden, it takes no
    // room in the column, not even its 12 pixels of bottom margin.
    auto* settingsLayout = new QVBoxLayout(m_settingsSlot);
    settingsLayout->setContentsMargins(16, 0, 16, 12);
    m_settingsSlot->hide();
    column->addWidget(m_settingsSlot);
    column->addWidget(padded(m_composer, 16, 0, 16, 12, this));
    column->addWidget(m_noticeSlot);
    column->addWidget(new Divider(this));
    // The view's height is fixed, so the stretch gives the list what the other parts leave over,
    // and opening the settings shrinks the list.
    column->addWidget(m_list, 1);
    column->addWidget(new Divider(this));
    column->addWidget(buildFooter());

    auto* settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(settingsKey, &QShortcut::activated, this, &MainView::toggleSettings);
    connect(m_composer, &Composer::openOnboardingRequested, this,
            &MainView::openOnboardingRequested);
    // These two connections form a loop for the keyboard: leaving the composer downwards lands on
    // the first row, and leaving the list at its top returns to the field.
    connect(m_composer, &Composer::leaveDownwards, m_list, &TodoListView::focusFirstRow);
    connect(m_list, &TodoListView::leftAtTop, this,
            [this] { m_composer->field()->setFocus(Qt::OtherFocusReason); });
    connect(clock, &MinuteClock::minuteChanged, this, &MainView::refreshSubtitle);
    connect(m_store, &Store::todosChanged, this, [this] {
        refreshSubtitle();
        refreshFooter();
    });
    connect(m_store, &Store::timesTextChanged, this, &MainView::refreshSubtitle);
    connect(m_sync, &SyncStatus::changed, this, &MainView::refreshSubtitle);
    connect(m_store, &Store::saveFailedChanged, this, &MainView::refreshNotice);
    connect(m_store, &Store::fileNoticeChanged, this, &MainView::refreshNotice);
    // The clock gets a function instead of a fixed delay, because the next reminder moves whenever
    // the list or the daily times change.
    clock->watch(this, [this] { return toSubtitleChange(); });

    // The connections above report later changes only, so the first state is drawn by hand.
    orderTabs();
    applyStyle();
    refreshSubtitle();
    refreshNotice();
    refreshFooter();
}

MainView::~MainView()
{
    // Hidden as a child of a half-destroyed view, the panel would store its times and the store
    // would call back into this view; it stores them now, while the view is whole.
    commitSettings();
    // Deleting a null pointer does nothing, so a closed panel needs no check.
    delete m_settings;
}

QWidget* MainView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(m_header, 1, Qt::AlignVCenter);
    m_settingsButton->setCheckable(true);
    m_settingsButton->setToolTip(QStringLiteral("설정"));
    m_settingsButton->setAccessibleName(QStringLiteral("설정"));
    // Toggled by a click, Space or a screen reader's toggle action alike.
    connect(m_settingsButton, &BorderlessButton::toggled, this, [this](bool on) {
        // The comparison stops an endless back and forth with toggleSettings, which sets the
        // button itself. With the shortcut, toggleSettings makes the panel and checks the button;
        // this handler then runs with true, finds the panel shown and leaves it alone. With a
        // click the button changes first, the two differ, and the panel follows.
        if (on != settingsShown())
            toggleSettings();
    });
    row->addWidget(m_settingsButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MainView::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    m_remindNow->setToolTip(QStringLiteral("예약을 기다리는 항목은 제외합니다."));
    connect(m_remindNow, &BorderlessButton::clicked, this, &MainView::showReminderNowRequested);
    row->addWidget(m_remindNow);
    row->addStretch(1);
    row->addWidget(m_hotKey);
    connect(m_quit, &BorderlessButton::clicked, this, &MainView::quitRequested);
    row->addWidget(m_quit);
    return footer;
}

// For callers that have no reminder at hand. The view itself passes in the one it already looked
// up.
QString MainView::subtitleAt(const Store& store, const QDateTime& now)
{
    return subtitleAt(store, now, store.nextReminder(now));
}

QString MainView::subtitleAt(const Store& store, const QDateTime& now,
                             const std::optional<QDateTime>& next)
{
    // The order sets the priority: a coming reminder wins, then the hint for a list without one
    // while daily times are set, then the line that daily reminders are off. Times that do not
    // parse count as none.
    if (next)
        return QStringLiteral("다음 알림  ") + QuickReminder::label(*next, now);
    const auto times = TimeList::parse(store.timesText());
    if (times && !times->isEmpty())
        return QStringLiteral("할 일을 적으면 정해 둔 시각에 알려 드립니다.");
    return QStringLiteral("정기 알림 꺼짐");
}

QString MainView::syncLine(const SyncStatus& sync)
{
    // An empty result means there is no line to add. A problem left over from an account no longer
    // connected is not reported.
    if (!sync.connected() || sync.problem().isEmpty())
        return QString();
    return QStringLiteral("동기화하지 못했어요: ") + sync.problem();
}

bool MainView::settingsShown() const
{
    // The pointer clears itself when the panel is deleted, so this turns false without a flag to
    // maintain.
    return m_settings;
}

QString MainView::draft() const
{
    return m_composer->draft();
}

void MainView::setHotKeyText(const QString& text)
{
    m_hotKey->setText(text);
}

void MainView::setDraft(const QString& draft)
{
    m_composer->setDraft(draft);
}

void MainView::commitSettings()
{
    // Does nothing while the panel is closed, so it may be called at any time.
    if (m_settings)
        m_settings->commit();
}

void MainView::focusInput()
{
    m_composer->focusInput();
}

void MainView::toggleSettings()
{
    if (m_settings) {
        // Must be asked before the panel is deleted, because a deleted widget no longer holds the
        // focus. With no focus widget at all the answer is false.
        const bool hadFocus = m_settings->isAncestorOf(QApplication::focusWidget());
        // Edited times are stored while the panel still exists; deleting it first would lose the
        // object that holds them.
        m_settings->commit();
        delete m_settings;
        m_settingsSlot->hide();
        // The focus must stay in the popup, or Escape and the shortcuts would go nowhere.
        if (hadFocus)
            m_composer->field()->setFocus(Qt::OtherFocusReason);
    } else {
        // Made afresh, so the times and the login switch show what is stored now.
        m_settings = new SettingsView(m_store, m_sync, m_desktop, m_settingsSlot);
        m_settingsSlot->layout()->addWidget(m_settings);
        connect(m_settings, &SettingsView::openOnboardingRequested, this,
                &MainView::openOnboardingRequested);
        connect(m_settings, &SettingsView::connectSyncRequested, this,
                &MainView::connectSyncRequested);
        connect(m_settings, &SettingsView::syncListChosen, this, &MainView::syncListChosen);
        connect(m_settings, &SettingsView::syncNowRequested, this, &MainView::syncNowRequested);
        connect(m_settings, &SettingsView::disconnectSyncRequested, this,
                &MainView::disconnectSyncRequested);
        m_settingsSlot->show();
    }
    // Runs after the panel was made or deleted, so that the button's toggled handler finds both in
    // agreement. Set earlier, the handler would see a difference and toggle a second time.
    m_settingsButton->setChecked(m_settings);
    orderTabs();
}

void MainView::orderTabs()
{
    // Reading order, top to bottom; a panel made later would otherwise come last.
    QList<QWidget*> chain{m_settingsButton};
    // A closed panel adds nothing, and the chain runs from the settings button straight to the
    // composer.
    if (m_settings)
        chain += m_settings->tabChain();
    chain += m_composer->tabChain();
    chain += {m_list, m_remindNow, m_quit};
    // setTabOrder links two widgets at a time, so the loop starts at 1 and ties each widget to the
    // one before it: a chain of A, B, C gives A to B, then B to C.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void MainView::refreshSubtitle()
{
    // One reading of the time serves both the search and the label, so the two cannot disagree
    // around a minute or day boundary.
    const QDateTime now = m_store->now();
    // Kept for the clock, which asks when the line changes next: a walk of the list less.
    m_nextReminder = m_store->nextReminder(now);
    QString subtitle = subtitleAt(*m_store, now, m_nextReminder);
    const QString sync = syncLine(*m_sync);
    if (!sync.isEmpty())
        subtitle += u'\n' + sync;
    m_header->setSubtitle(subtitle);
    // Comes last because toSubtitleChange answers from m_nextReminder, which must hold the new
    // value by the time the clock asks.
    m_clock->rearm();
}

qint64 MainView::toSubtitleChange() const
{
    // The new day is the upper limit, since the label is worded relative to the current time. With
    // three hours left in the day and a reminder in 20 minutes the result is 1,200,000
    // milliseconds; with the reminder two days off, the day change wins.
    qint64 soonest = MinuteClock::toNextDay();
    if (m_nextReminder)
        soonest = std::min(soonest, m_store->now().msecsTo(*m_nextReminder));
    return soonest;
}

void MainView::refreshNotice()
{
    // Either cause is enough to show the slot, and it goes away once both are gone.
    m_noticeSlot->setVisible(m_store->saveFailed() || m_store->fileNotice().has_value());
}

void MainView::refreshFooter()
{
    // Asked on every change of the list: a walk that stops at the first active to-do, no copy.
    const QList<Todo>& todos = m_store->todos();
    // The button needs at least one to-do that is neither done nor waiting for a time of its own,
    // in line with its tooltip. An empty list disables it.
    m_remindNow->setEnabled(std::any_of(todos.cbegin(), todos.cend(), [](const Todo& todo) {
        return !todo.done && !todo.remindAt;
    }));
}

void MainView::applyStyle()
{
    const QPalette& colors = palette();
    const QFont callout = Theme::font(Theme::Text::callout, font());
    // QFontInfo reports the size in pixels even for a font set in points, where QFont itself would
    // answer -1. The gear thus grows with the text.
    const int gear = QFontInfo(Theme::font(Theme::Text::title2, font())).pixelSize();
    m_settingsButton->setIcon(
        Icons::icon(Icons::Symbol::gearshape, Theme::color(Theme::Color::secondary, colors)));
    m_settingsButton->setIconSize(QSize(gear, gear));
    for (BorderlessButton* button : {m_remindNow, m_quit}) {
        button->setFont(callout);
        button->setLabelColor(Theme::color(Theme::Color::tint, colors));
    }
    m_hotKey->setFont(callout);
    // Starts from the label's own palette, so the roles other than the text colour stay as they
    // were.
    QPalette secondary = m_hotKey->palette();
    secondary.setColor(QPalette::WindowText, Theme::color(Theme::Color::secondary, colors));
    m_hotKey->setPalette(secondary);
}

void MainView::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the view only when no menu, editor or field inside took them.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps Escape from travelling on to the parent. Escape with a
        // modifier takes the normal path below.
        event->accept();
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Applies whenever the view is shown, so typing can start without a click, wherever the focus
    // was before.
    m_composer->field()->setFocus(Qt::OtherFocusReason);
}

void MainView::changeEvent(QEvent* event)
{
    // Colours and sizes were computed from the old palette and font, so they are computed again.
    // applyStyle changes the children and not the view itself, so it does not lead back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
    QWidget::changeEvent(event);
}
