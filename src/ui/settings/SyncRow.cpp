#include "ui/settings/SyncRow.h"

#include "core/autosync/SyncStatus.h"
#include "core/time/QuickReminder.h"
#include "core/todos/Store.h"
#include "ui/common/Desktop.h"
#include "ui/common/EditMenu.h"
#include "ui/common/Theme.h"
#include "ui/todos/Contrast.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>

namespace {

constexpr int labelWidth = 70;

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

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
    if (url.host().isEmpty())
        return server;
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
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
    , m_server(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_connect(new QPushButton(QStringLiteral("연결"), this))
    , m_formMessage(wrappingLabel(this))
    , m_account(new QLabel(this))
    , m_state(wrappingLabel(this))
    , m_syncNow(new QPushButton(QStringLiteral("지금 동기화"), this))
    , m_disconnect(new QPushButton(QStringLiteral("연결 끊기"), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label->setFixedWidth(labelWidth);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_pages = new QStackedLayout;
    m_form = buildForm();
    m_accountPage = buildAccount();
    m_pages->addWidget(m_form);
    m_pages->addWidget(m_accountPage);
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
    connect(m_disconnect, &QPushButton::clicked, this, &SyncRow::askDisconnect);
    return page;
}

QList<QWidget*> SyncRow::tabChain() const
{
    // Both pages: Tab passes over the hidden one.
    return {m_server, m_user, m_password, m_connect, m_syncNow, m_disconnect};
}

void SyncRow::submit()
{
    if (!m_connect->isEnabled())
        return;
    const QString password = m_password->text();
    // Handed on once; the field does not keep it for a second look.
    m_password->clear();
    emit connectRequested(m_server->text().trimmed(), m_user->text().trimmed(), password);
}

void SyncRow::askDisconnect()
{
    const bool yes = m_desktop->ask(
        window(),
        {QStringLiteral("동기화 연결을 끊을까요?"),
         QStringLiteral("이 컴퓨터의 할 일은 그대로 남고, 저장해 둔 비밀번호는 지워져요."),
         QStringLiteral("연결 끊기"), QStringLiteral("취소"), true});
    if (yes)
        emit disconnectRequested();
}

void SyncRow::refreshConnectButton()
{
    const bool idle = m_status->connection() == SyncStatus::Connection::none;
    m_connect->setEnabled(idle && !m_server->text().trimmed().isEmpty() &&
                          !m_user->text().trimmed().isEmpty());
}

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
        if (m_status->running()) {
            state = QStringLiteral("동기화하는 중…");
        } else if (!m_status->problem().isEmpty()) {
            state = QStringLiteral("동기화하지 못했어요: ") + m_status->problem();
            ink = red;
        } else if (const std::optional<QDateTime> last = m_status->lastSync()) {
            state = QStringLiteral("마지막 동기화 ") + QuickReminder::label(*last, m_store->now());
        } else if (!m_status->connectMessage().isEmpty()) {
            state = m_status->connectMessage();
        } else {
            state = QStringLiteral("아직 동기화하지 않았어요");
        }
        m_state->setText(state);
        setTextColor(m_state, ink);
        setTextColor(m_account, Theme::color(Theme::Color::primary, colors));
        m_syncNow->setEnabled(!m_status->running());
        m_label->setContentsMargins(0, 0, 0, 0);
        m_pages->setCurrentWidget(m_accountPage);
    } else {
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
        m_formMessage->setVisible(!m_formMessage->text().isEmpty());
        // Level with the text inside the address field.
        m_label->setContentsMargins(0, 4, 0, 0);
        m_pages->setCurrentWidget(m_form);
    }
    refreshConnectButton();
}

void SyncRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}
