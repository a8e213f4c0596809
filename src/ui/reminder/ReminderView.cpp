/*
 * Shows the to-dos found both in the store's active list and in the reminder list, and works them
 * out again whenever either one signals a change. The minute clock drives only the time label. The
 * snooze button and its menu both end in snooze(), which reschedules everything shown, waits for
 * the save and asks the host to close only if that save succeeded. The confirm button asks for the
 * close directly and changes nothing in the store.
 */
#include "ui/reminder/ReminderView.h"

#include "core/todos/Store.h"
#include "ui/common/AppHeader.h"
#include "ui/common/DefaultButton.h"
#include "ui/common/Divider.h"
#include "ui/common/MinuteClock.h"
#include "ui/common/SaveNotice.h"
#include "ui/common/Theme.h"
#include "ui/reminder/ReminderList.h"
#include "ui/todos/TodoActions.h"
#include "ui/todos/TodoListView.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

ReminderView::ReminderView(Store* store, ReminderList* list, MinuteClock* clock, Desktop* desktop,
                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_list(list)
    , m_header(new AppHeader(QString(), this))
    , m_clock(new QLabel(this))
    , m_notice(new SaveNotice(store, this))
    , m_noticeBox(new QWidget(this))
    , m_rows(new TodoListView(store, clock, desktop, this))
    , m_snooze(new QToolButton(this))
    , m_confirm(new QPushButton(QStringLiteral("확인"), this))
{
    setMinimumSize(minimumContentSize);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->addWidget(m_header, 1);
    header->addWidget(m_clock, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    // The notice sits in a box of its own so that hiding the box also removes these margins;
    // margins placed on the outer stack would leave an 8-pixel gap.
    auto* noticeMargins = new QVBoxLayout(m_noticeBox);
    noticeMargins->setContentsMargins(16, 0, 16, 8);
    noticeMargins->addWidget(m_notice);
    stack->addWidget(m_noticeBox);

    stack->addWidget(new Divider(this));
    auto* listMargins = new QVBoxLayout;
    listMargins->setContentsMargins(0, 8, 0, 8);
    listMargins->addWidget(m_rows);
    // Stretch 1 gives the list all the spare height, while the header and footer keep theirs.
    stack->addLayout(listMargins, 1);
    stack->addWidget(new Divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    // The button's own choice; its menu offers the same choices as a to-do's menu.
    constexpr int buttonMinutes = 30;
    m_snooze->setText(QStringLiteral("%1에 다시").arg(TodoActions::snoozeTitle(buttonMinutes)));
    m_snooze->setPopupMode(QToolButton::MenuButtonPopup);
    m_snooze->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_snooze->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(m_snooze);
    // Collected while the menu is filled, so the accessible description below names exactly the
    // menu's choices.
    QStringList titles;
    for (const int minutes : TodoActions::snoozeMinutes) {
        titles.append(TodoActions::snoozeTitle(minutes));
        // The lambda copies minutes, so each action keeps its own amount after the loop has moved
        // on.
        connect(menu->addAction(titles.last()), &QAction::triggered, this,
                [this, minutes] { snooze(minutes); });
    }
    m_snooze->setMenu(menu);
    connect(m_snooze, &QToolButton::clicked, this, [this] { snooze(buttonMinutes); });
    // A press is the 30-minute snooze; the keys that open menus elsewhere open its menu.
    m_snooze->installEventFilter(this);
    m_snooze->setAccessibleDescription(
        QStringLiteral("메뉴: %1 (아래 화살표 키로 열기)").arg(titles.join(QStringLiteral(", "))));
    footer->addWidget(m_snooze);
    footer->addStretch(1);
    m_confirm->setDefault(true);
    m_defaultButton = new DefaultButton(this, m_confirm);
    footer->addWidget(m_confirm);
    stack->addLayout(footer);
    connect(m_confirm, &QPushButton::clicked, this, &ReminderView::closeRequested);

    connect(m_store, &Store::todosChanged, this, &ReminderView::refresh);
    connect(m_store, &Store::saveFailedChanged, this, &ReminderView::refresh);
    // The rows get the new ids before refresh() updates the count and the snooze button, so both
    // parts of the window follow the same set.
    connect(m_list, &ReminderList::idsChanged, this, [this] {
        m_rows->setReminderIds(m_list->ids());
        refresh();
    });
    // The signal reports later changes only, so the ids already in the list are handed over once
    // here.
    m_rows->setReminderIds(m_list->ids());
    connect(clock, &MinuteClock::minuteChanged, this, &ReminderView::refreshClock);
    clock->watch(this);

    // Nothing has signalled yet, so the first subtitle, button state and time are filled in by
    // hand.
    refresh();
    refreshClock();
    applyStyle();
}

// Walks the store's list, not the set, which keeps the store's order and drops ids that are no
// longer active: with ids A, B, C and active to-dos C, A the result is C, A.
QList<Todo> ReminderView::items() const
{
    QList<Todo> due;
    const QSet<QUuid>& ids = m_list->ids();
    for (const Todo& todo : m_store->activeTodos()) {
        if (ids.contains(todo.id))
            due << todo;
    }
    return due;
}

QString ReminderView::clockText(const QTime& time)
{
    // The window speaks Korean whatever the desktop's language: "오후 3:07".
    return QLocale(QLocale::Korean, QLocale::SouthKorea).toString(time, QStringLiteral("ap h:mm"));
}

// Derives every value afresh from the store and the list, so it can run on any signal, in any
// order and repeatedly.
void ReminderView::refresh()
{
    const QList<Todo> due = items();
    m_header->setSubtitle(due.isEmpty() ? QStringLiteral("이번 알림에 남은 할 일이 없습니다.")
                                        : QStringLiteral("지금 확인할 할 일 %1개").arg(due.size()));
    const bool blocked = m_store->blocked();
    m_noticeBox->setVisible(m_store->saveFailed() || blocked);
    // The rows leave themselves inert while the file is blocked, and stay readable.
    m_snooze->setEnabled(!due.isEmpty() && !blocked);
}

// Reads the store's time, the same source snooze() counts from, so the label and the new due time
// agree.
void ReminderView::refreshClock()
{
    m_clock->setText(clockText(m_store->now().toLocalTime().time()));
}

// Applies to the to-dos shown at this moment, not to every id in the list, so one that has left
// the active list is not rescheduled. All of them get the same new time.
void ReminderView::snooze(int minutes)
{
    QSet<QUuid> ids;
    for (const Todo& todo : items())
        ids.insert(todo.id);
    // With nothing left to snooze the store is not touched and the window stays open.
    if (ids.isEmpty())
        return;
    // Widened to 64 bits before multiplying; 30 minutes become 1800 seconds.
    m_store->schedule(ids, m_store->now().addSecs(qint64(minutes) * 60));
    // A snooze that could not be saved would be lost at quit: the window stays with the notice.
    // The app saves on a thread of its own, so the window waits for that save's outcome.
    m_store->finishSaves();
    if (!m_store->saveFailed())
        emit closeRequested();
}

// Changes the label's palette and not the view's own, so the call from changeEvent() does not set
// off another palette change here.
void ReminderView::applyStyle()
{
    QPalette secondary = m_clock->palette();
    secondary.setColor(QPalette::WindowText, Theme::color(Theme::Color::secondary, palette()));
    m_clock->setPalette(secondary);
}

void ReminderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Focus moves to the confirm button only when the program itself shows the view, so
    // a restore leaves the user's focus where it was.
    if (!event->spontaneous())
        m_confirm->setFocus(Qt::OtherFocusReason);
}

// Sees the snooze button's keys before the button does. Down, Menu and Shift+F10 open the menu and
// are consumed; every other key goes on to the button as usual.
bool ReminderView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_snooze && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Down || key->key() == Qt::Key_Menu ||
                           (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        // showMenu() is called directly here, so the enabled state has to be checked first.
        if (opens && m_snooze->isEnabled()) {
            m_snooze->showMenu();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Key presses arrive here when the focused child has ignored them; Return is then passed to the
// default button helper.
void ReminderView::keyPressEvent(QKeyEvent* event)
{
    if (DefaultButton::isReturn(event)) {
        m_defaultButton->press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReminderView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}
