/*
 * Edits the reminder times and the start-at-login switch, and shows the AI provider and the sync
 * row. Typing in the times field only updates the hint; the text goes to the store through
 * commit(), on Return, on loss of focus or when the view is hidden. The login switch acts on the
 * desktop at once and falls back to the real state if that fails. Changing the AI and the sync
 * actions are passed on to the host as signals.
 */
#include "ui/settings/SettingsView.h"

#include "core/todos/Store.h"
#include "ui/common/CheckBox.h"
#include "ui/common/Desktop.h"
#include "ui/common/EditMenu.h"
#include "ui/settings/SyncRow.h"
#include "ui/settings/TimesHint.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int labelWidth = 70;
// 8 more than the label width, so the hint starts to the right of the label column.
constexpr int hintIndent = 78;

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A fixed width makes the content of the rows start at the same place whatever the label's
    // length.
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// Works on a copy of the widget's palette, so its other colours stay as they are.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

SettingsView::SettingsView(Store* store, SyncStatus* sync, Desktop* desktop, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_times(new QLineEdit(store->timesText(), this))
    , m_hint(new QLabel(this))
    , m_provider(new QLabel(this))
    , m_changeAI(new QPushButton(QStringLiteral("AI 연결 바꾸기"), this))
    , m_login(new CheckBox(QStringLiteral("로그인할 때 자동 실행"), this))
    , m_sync(new SyncRow(sync, store, desktop, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* timesRow = new QHBoxLayout;
    QLabel* timesLabel = rowLabel(QStringLiteral("정기 알림"), this);
    timesLabel->setBuddy(m_times);
    timesRow->addWidget(timesLabel);
    m_times->setPlaceholderText(QStringLiteral("9:00, 13:00, 18:00"));
    m_times->setAccessibleName(QStringLiteral("정기 알림"));
    // The filter catches the field's loss of focus, which commits the text.
    m_times->installEventFilter(this);
    EditMenu::install(m_times);
    timesRow->addWidget(m_times, 1);
    column->addLayout(timesRow);

    m_hint->setWordWrap(true);
    // Plain text keeps the label from interpreting anything in the hint as markup.
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setContentsMargins(hintIndent, 0, 0, 0);
    column->addWidget(m_hint);

    auto* aiRow = new QHBoxLayout;
    aiRow->addWidget(rowLabel(QStringLiteral("AI"), this));
    aiRow->addWidget(m_provider);
    aiRow->addStretch(1);
    aiRow->addWidget(m_changeAI);
    column->addLayout(aiRow);

    // What the desktop says when the panel opens, not what was last switched.
    m_login->setChecked(m_desktop->startsAtLogin());
    column->addWidget(m_login, 0, Qt::AlignLeading);
    column->addWidget(m_sync);

    // textChanged also fires when commit() replaces the text, so the hint follows that change too.
    connect(m_times, &QLineEdit::textChanged, this, &SettingsView::refreshHint);
    connect(m_times, &QLineEdit::returnPressed, this, &SettingsView::commit);
    connect(m_changeAI, &QPushButton::clicked, this, &SettingsView::openOnboardingRequested);
    // Connected after the initial setChecked(), so showing the current state does not ask the
    // desktop to switch anything.
    connect(m_login, &QCheckBox::toggled, this, &SettingsView::loginSwitched);
    connect(m_sync, &SyncRow::connectRequested, this, &SettingsView::connectSyncRequested);
    connect(m_sync, &SyncRow::listChosen, this, &SettingsView::syncListChosen);
    connect(m_sync, &SyncRow::syncNowRequested, this, &SettingsView::syncNowRequested);
    connect(m_sync, &SyncRow::disconnectRequested, this, &SettingsView::disconnectSyncRequested);
    connect(m_store, &Store::timesTextChanged, this, &SettingsView::refreshHint);
    connect(m_store, &Store::providerChanged, this, &SettingsView::refreshProvider);

    // Also fills in the hint for the first time, through refreshHint(); the provider needs its own
    // call.
    applyStyle();
    refreshProvider();
}

QList<QWidget*> SettingsView::tabChain() const
{
    return QList<QWidget*>{m_times, m_changeAI, m_login} + m_sync->tabChain();
}

// When the store takes the text, the field is set to the store's own form of it. Otherwise the
// typed text stays in the field and the stored times are not copied over it. It can run more than
// once for one edit, for example on Return and again when focus leaves.
void SettingsView::commit()
{
    if (m_store->setTimes(m_times->text()))
        m_times->setText(m_store->timesText());
}

// If switching on fails while the desktop still reports off, setChecked(false) brings this method
// back with off. Should that fail too, the box already shows off, setChecked() emits nothing and
// the chain ends.
void SettingsView::loginSwitched(bool on)
{
    if (m_desktop->setStartsAtLogin(on))
        return;
    // Show the real state. Putting the switch back is a change of its own and asks once more
    // for the opposite; that one's failure ends the same way, on the real state.
    m_login->setChecked(m_desktop->startsAtLogin());
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_times && event->type() == QEvent::FocusOut)
        commit();
    // The event is passed on after the commit, so the field still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

void SettingsView::hideEvent(QHideEvent* event)
{
    // The panel closing, or the whole popup: an edited text is not lost.
    commit();
    QWidget::hideEvent(event);
}

void SettingsView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void SettingsView::applyStyle()
{
    // Starts from the parent's font because this view's own font is what the previous call set;
    // repeated calls therefore begin from the same base. Without a parent its own font has to
    // serve.
    setFont(Theme::font(Theme::Text::caption, parentWidget() ? parentWidget()->font() : font()));
    setTextColor(m_provider, Theme::color(Theme::Color::secondary, palette()));
    // The hint's colour comes from the palette as well, so it is worked out again.
    refreshHint();
}

// Compares the typed text with the stored one, so it must run when either changes. Text and colour
// come from the same result and are set together.
void SettingsView::refreshHint()
{
    const TimesHint hint = TimesHint::of(m_times->text(), m_store->timesText());
    m_hint->setText(hint.text);
    setTextColor(m_hint, Theme::color(hint.color, palette()));
}

void SettingsView::refreshProvider()
{
    m_provider->setText(displayName(m_store->provider()));
}
