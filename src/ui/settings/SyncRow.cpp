/*
 * Shows the state of the sync account as one of three stacked pages: the connect form, the choice
 * of a task list, or the connected account. refresh() reads the state from SyncStatus and selects
 * the page; it runs on the status's changed signal, on showing, on a palette change and from the
 * midnight timer. The controls do not switch pages themselves: they emit a request, and the row
 * redraws when the status reports a change. The constructor creates the widgets first, then the
 * three build methods lay them out, and both must be done before the first refresh().
 */
#include "ui/settings/SyncRow.h"

#include "core/autosync/SyncStatus.h"
#include "core/time/LocalTime.h"
#include "core/time/QuickReminder.h"
#include "core/todos/Store.h"
#include "ui/common/Desktop.h"
#include "ui/common/EditMenu.h"
#include "ui/common/Theme.h"
#include "ui/todos/Contrast.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int labelWidth = 70;

// Only the given child's palette is replaced, so the PaletteChange this causes goes to the child
// and does not bring refresh() back through the row's own changeEvent().
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Plain text, so that a message that happens to look like HTML is shown as it stands instead of
// being rendered.
QLabel* wrappingLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// "host" or "host:port" of the server address, which says enough beside the list's name.
QString shortServer(const QString& server)
{
    const QUrl url(server);
    // An address typed without a scheme, such as "myserver/dav", parses with an empty host and is
    // shown whole.
    if (url.host().isEmpty())
        return server;
    // port() is -1 when the address names no port, and then the host stands alone.
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

// When the last sync was: a past moment, so "어제" where the reminders' labels have none.
QString pastLabel(const QDateTime& at, const QDateTime& now)
{
    const QString label = QuickReminder::label(at, now);
    // Only the day directly before now's is reworded: a sync at 23:50 seen at 00:10 the next day
    // reads "어제 23:50", while one from today or from two days ago keeps the reminder label.
    if (LocalTime::dayOf(at) != LocalTime::dayOf(now).addDays(-1))
        return label;
    const QTime time = LocalTime::timeOf(at);
    return QStringLiteral("어제") + QString::asprintf(" %02d:%02d", time.hour(), time.minute());
}

} // namespace

SyncRow::SyncRow(SyncStatus* status, Store* store, Desktop* desktop, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_store(store)
    , m_desktop(desktop)
    , m_label(new QLabel(QStringLiteral("동기화"), this))
    , m_pages(nullptr)
    , m_form(nullptr)
    , m_accountPage(nullptr)
    , m_choicePage(nullptr)
    , m_server(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_connect(new QPushButton(QStringLiteral("연결"), this))
    , m_formMessage(wrappingLabel(this))
    , m_account(new QLabel(this))
    , m_state(wrappingLabel(this))
    , m_syncNow(new QPushButton(QStringLiteral("지금 동기화"), this))
    , m_disconnect(new QPushButton(QStringLiteral("연결 끊기"), this))
    , m_choiceMessage(wrappingLabel(this))
    , m_lists(new QComboBox(this))
    , m_choose(new QPushButton(QStringLiteral("이 목록과 연결"), this))
    , m_cancelChoice(new QPushButton(QStringLiteral("취소"), this))
    , m_midnight(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label->setFixedWidth(labelWidth);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_pages = new QStackedLayout;
    m_form = buildForm();
    m_accountPage = buildAccount();
    m_choicePage = buildChoice();
    // The first widget added becomes the current one, so the row starts on the form, and a status
    // that is already choosing still counts as a new offer in refresh().
    m_pages->addWidget(m_form);
    m_pages->addWidget(m_accountPage);
    m_pages->addWidget(m_choicePage);
    // One shot is enough, since the refresh() it triggers ends in armMidnight(), which sets the
    // next one.
    m_midnight->setSingleShot(true);
    // A coarse timer may be off by 5% of its interval, which over a wait of many hours could miss
    // midnight by far more than a minute.
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, &SyncRow::refresh);
    row->addLayout(m_pages, 1);

    connect(m_status, &SyncStatus::changed, this, &SyncRow::refresh);
    refresh();
}

QWidget* SyncRow::buildForm()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    m_server->setPlaceholderText(QStringLiteral("서버 주소 (https://…)"));
    m_server->setAccessibleName(QStringLiteral("서버 주소"));
    m_server->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_user->setPlaceholderText(QStringLiteral("사용자 이름"));
    m_user->setAccessibleName(QStringLiteral("사용자 이름"));
    m_user->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_password->setPlaceholderText(QStringLiteral("비밀번호"));
    m_password->setAccessibleName(QStringLiteral("비밀번호"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText);
    for (QLineEdit* field : {m_server, m_user})
        EditMenu::install(field);

    grid->addWidget(m_server, 0, 0, 1, 3);
    grid->addWidget(m_user, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_connect, 1, 2);
    grid->addWidget(m_formMessage, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    for (QLineEdit* field : {m_server, m_user, m_password}) {
        // The password's changes arrive here too, though the button's state depends only on the
        // other two fields and the connection.
        connect(field, &QLineEdit::textChanged, this, &SyncRow::refreshConnectButton);
        connect(field, &QLineEdit::returnPressed, this, &SyncRow::submit);
    }
    connect(m_connect, &QPushButton::clicked, this, &SyncRow::submit);
    return page;
}

QWidget* SyncRow::buildAccount()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_account->setTextFormat(Qt::PlainText);
    column->addWidget(m_account);
    column->addWidget(m_state);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_syncNow);
    buttons->addWidget(m_disconnect);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_syncNow, &QPushButton::clicked, this, &SyncRow::syncNowRequested);
    // Disconnecting goes through a question first, unlike the cancel button of the choice page,
    // which emits the same request at once.
    connect(m_disconnect, &QPushButton::clicked, this, &SyncRow::askDisconnect);
    return page;
}

QWidget* SyncRow::buildChoice()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_choiceMessage->setText(
        QStringLiteral("이 서버에 할 일 목록이 여러 개 있어요. 동기화할 목록을 골라 주세요."));
    m_lists->setAccessibleName(QStringLiteral("동기화할 목록"));
    column->addWidget(m_choiceMessage);
    column->addWidget(m_lists);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_choose);
    buttons->addWidget(m_cancelChoice);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The entry's data is the list's href. The entry for a new list carries an empty string, which
    // is how the receiver tells the two apart.
    connect(m_choose, &QPushButton::clicked, this,
            [this] { emit listChosen(m_lists->currentData().toString()); });
    connect(m_cancelChoice, &QPushButton::clicked, this, &SyncRow::disconnectRequested);
    return page;
}

void SyncRow::fillChoice()
{
    const QList<SyncStatus::TaskList>& offered = m_status->offered();
    // As one plain line each: the names come from the server.
    QStringList names;
    // Kept parallel to the offered lists, so index i means the same list in both. simplified()
    // folds line breaks and runs of spaces, and the comparisons below use that folded form.
    for (const SyncStatus::TaskList& list : offered)
        names.append(list.name.simplified());
    // Entries of an earlier offer would otherwise stay in the box.
    m_lists->clear();
    qsizetype preferred = 0;
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const QString& name = names.at(i);
        const QString& href = offered.at(i).href;
        // Two lists of one name are told apart by their addresses.
        m_lists->addItem(
            names.count(name) > 1 ? QStringLiteral("%1 (%2)").arg(name, QUrl(href).path()) : name,
            href);
        // The full address is in the tooltip, as the entry shows at most its path.
        m_lists->setItemData(int(i), href, Qt::ToolTipRole);
        if (name == u"라몽")
            preferred = i;
    }
    // A new list of our own only while none of that name exists: two would look the same.
    if (!names.contains(QStringLiteral("라몽")))
        m_lists->addItem(QStringLiteral("새 ‘라몽’ 목록 만들기"), QString());
    // Without a "라몽" list this stays 0: the first list offered, or the entry for a new list when
    // the server offered none. The box therefore always has a current entry once filled.
    m_lists->setCurrentIndex(int(preferred));
}

QList<QWidget*> SyncRow::tabChain() const
{
    // Every page: Tab passes over the hidden ones.
    return {m_server, m_user,         m_password, m_connect,   m_lists,
            m_choose, m_cancelChoice, m_syncNow,  m_disconnect};
}

void SyncRow::submit()
{
    // Return in a field arrives here even while the button is disabled, so this check is what
    // stops a request with missing fields or a second one during a connect.
    if (!m_connect->isEnabled())
        return;
    // Copied before the field is cleared. A failed connect therefore needs the password typed
    // again, while the address and user name stay.
    const QString password = m_password->text();
    // Handed on once; the field does not keep it for a second look.
    m_password->clear();
    // Stray spaces around the address and user name are dropped; the password goes out exactly as
    // typed, since a space may belong to it.
    emit connectRequested(m_server->text().trimmed(), m_user->text().trimmed(), password);
}

void SyncRow::askDisconnect()
{
    const bool yes = m_desktop->ask(
        window(),
        {QStringLiteral("동기화 연결을 끊을까요?"),
         QStringLiteral("이 컴퓨터의 할 일은 그대로 남고, 저장해 둔 비밀번호는 지워져요."),
         QStringLiteral("연결 끊기"), QStringLiteral("취소"), true});
    // A refusal changes nothing. After a yes the page still stays until the status reports the
    // disconnect.
    if (yes)
        emit disconnectRequested();
}

void SyncRow::refreshConnectButton()
{
    // Only the state with no connection allows a new request. A field holding nothing but spaces
    // counts as empty, and an empty password does not block the button.
    const bool idle = m_status->connection() == SyncStatus::Connection::none;
    m_connect->setEnabled(idle && !m_server->text().trimmed().isEmpty() &&
                          !m_user->text().trimmed().isEmpty());
}

// Redraws the page for the current connection from scratch, so it can be called at any time and
// any number of times. Colours are worked out anew on each call, which is what lets a palette
// change simply call it.
void SyncRow::refresh()
{
    const QPalette& colors = palette();
    const QColor secondary = Theme::color(Theme::Color::secondary, colors);
    // The plain red is a little light for the small type on the window in either scheme.
    const QColor red =
        Contrast::readable(Theme::color(Theme::Color::red, colors), colors.color(QPalette::Window));
    const SyncStatus::Connection connection = m_status->connection();

    if (connection == SyncStatus::Connection::connected) {
        const SyncStatus::Account& account = m_status->account();
        // Empty parts are left out together with their separator: a list, a user and a server with
        // a port give "‘할 일’ 목록 · user · host:8443", and no parts at all give just "연결됨".
        QStringList parts;
        if (!account.listName.isEmpty())
            parts.append(QStringLiteral("‘%1’ 목록").arg(account.listName));
        if (!account.user.isEmpty())
            parts.append(account.user);
        if (!account.server.isEmpty())
            parts.append(shortServer(account.server));
        m_account->setText(parts.isEmpty() ? QStringLiteral("연결됨")
                                           : parts.join(QStringLiteral(" · ")));
        m_account->setToolTip(account.server);

        QString state;
        QColor ink = secondary;
        // The order decides what is told: a running sync hides the previous problem, and a problem
        // hides the time of the last success. The connect message shows only while there is
        // neither a problem nor a sync yet.
        if (m_status->running()) {
            state = QStringLiteral("동기화하는 중…");
        } else if (!m_status->problem().isEmpty()) {
            state = QStringLiteral("동기화하지 못했어요: ") + m_status->problem();
            ink = red;
        } else if (const std::optional<QDateTime> last = m_status->lastSync()) {
            state = QStringLiteral("마지막 동기화 ") + pastLabel(*last, m_store->now());
        } else if (!m_status->connectMessage().isEmpty()) {
            state = m_status->connectMessage();
        } else {
            state = QStringLiteral("아직 동기화하지 않았어요");
        }
        m_state->setText(state);
        setTextColor(m_state, ink);
        setTextColor(m_account, Theme::color(Theme::Color::primary, colors));
        m_syncNow->setEnabled(!m_status->running());
        // Takes back the top margin that the form page gives the label.
        m_label->setContentsMargins(0, 0, 0, 0);
        m_pages->setCurrentWidget(m_accountPage);
    } else if (connection == SyncStatus::Connection::choosing) {
        setTextColor(m_choiceMessage, secondary);
        // Filled once a choice is offered; a redraw keeps what the person picked.
        const bool offeredNow = m_pages->currentWidget() != m_choicePage;
        // Must come before the page is switched below, because being on another page is what marks
        // the offer as new. Refilling on every redraw would reset the selection to the preferred
        // list.
        if (offeredNow)
            fillChoice();
        m_label->setContentsMargins(0, 0, 0, 0);
        m_pages->setCurrentWidget(m_choicePage);
        // What the connect waits for takes the keyboard: the form's focus went with its fields.
        if (offeredNow && isVisible() && window()->isActiveWindow())
            m_lists->setFocus(Qt::OtherFocusReason);
    } else {
        // Both the idle and the connecting state use the form. Its fields are locked during a
        // connect and open again with their text if it fails.
        const bool connecting = connection == SyncStatus::Connection::connecting;
        for (QLineEdit* field : {m_server, m_user, m_password})
            field->setEnabled(!connecting);
        if (connecting) {
            m_formMessage->setText(QStringLiteral("연결하는 중…"));
            setTextColor(m_formMessage, secondary);
        } else {
            // Outside a connect, the message is why the last one failed (or the disconnect's).
            m_formMessage->setText(m_status->connectMessage());
            setTextColor(m_formMessage, m_status->connectFailed() ? red : secondary);
        }
        // An empty label would still take up a row of the grid.
        m_formMessage->setVisible(!m_formMessage->text().isEmpty());
        // Level with the text inside the address field.
        m_label->setContentsMargins(0, 4, 0, 0);
        m_pages->setCurrentWidget(m_form);
    }
    // The button also depends on the connection, which can change without any edit in the fields.
    refreshConnectButton();
    armMidnight();
}

void SyncRow::armMidnight()
{
    // Only a visible row with a last sync has a label that midnight can make wrong.
    if (!isVisible() || !m_status->connected() || !m_status->lastSync()) {
        m_midnight->stop();
        return;
    }
    const QDateTime now = m_store->now();
    // If that midnight cannot be made, an hour from now stands in, and the refresh() then tries
    // again. At 23:59:00 the wait is 60000 ms plus 50. The cap of 24 hours keeps the value within
    // int; on a longer day the timer fires early and is armed again for the rest.
    const QDateTime midnight =
        LocalTime::at(LocalTime::dayOf(now).addDays(1), 0, 0).value_or(now.addSecs(3600));
    // A moment past it, so the label is made on the new day.
    m_midnight->start(int(qBound(qint64(0), now.msecsTo(midnight), qint64(24 * 3600 * 1000))) + 50);
}

void SyncRow::showEvent(QShowEvent* event)
{
    // The refresh is needed on each showing: armMidnight() leaves the timer stopped while the row
    // is hidden, so the day may have changed since the label was made.
    QWidget::showEvent(event);
    refresh();
}

void SyncRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_midnight->stop();
}

void SyncRow::changeEvent(QEvent* event)
{
    // The children carry colours computed from the old palette, so they have to be set again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}
