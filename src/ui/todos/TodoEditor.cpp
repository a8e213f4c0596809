/*
 * Builds a small form for one to-do, keeps it consistent while the user types and hands the result
 * to the store once. Changes to the text, the reminder box or the time, and the minute clock if
 * there is one, lead to refresh(), which derives what is visible and whether saving is allowed.
 * save() repeats those checks itself, since Return reaches it without the button. save() and
 * cancel() share m_closed, so the editor finishes once, whichever comes first.
 */
#include "ui/todos/TodoEditor.h"

#include "core/todos/Store.h"
#include "ui/common/AccentButton.h"
#include "ui/common/CheckBox.h"
#include "ui/common/EditMenu.h"
#include "ui/common/MinuteClock.h"
#include "ui/common/Theme.h"
#include "ui/todos/RepeatPicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// The initializer list creates the widgets that exist for any to-do. A done to-do gets no reminder
// controls: those pointers stay null, which is why the other methods test them. refresh() runs
// last, when the widgets it reads are in place.
TodoEditor::TodoEditor(const Todo& todo, Store* store, MinuteClock* clock, QWidget* parent)
    : QWidget(parent)
    , m_todo(todo)
    , m_store(store)
    , m_text(new QLineEdit(todo.text, this))
    , m_guideWarning(
          new QLabel(QStringLiteral("내용을 바꾸면 이전 AI 처리 방법은 삭제됩니다."), this))
    , m_save(new AccentButton(QStringLiteral("저장"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    m_text->setPlaceholderText(QStringLiteral("할 일"));
    m_text->setAccessibleName(QStringLiteral("할 일"));
    EditMenu::install(m_text);
    column->addWidget(m_text);
    connect(m_text, &QLineEdit::returnPressed, this, &TodoEditor::save);
    connect(m_text, &QLineEdit::textChanged, this, &TodoEditor::refresh);

    if (!todo.done) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        m_scheduled = new CheckBox(QStringLiteral("알림 예약"), this);
        m_scheduled->setChecked(todo.remindAt.has_value());
        m_date = new QDateTimeEdit(this);
        m_date->setAccessibleName(QStringLiteral("알림 시각"));
        m_date->setDisplayFormat(QStringLiteral("yyyy. M. d. HH:mm"));
        // The picker works in local time, while save() turns the chosen moment into UTC.
        m_date->setTimeSpec(Qt::LocalTime);
        // Without a reminder of its own the picker starts half an hour after opening.
        m_date->setDateTime(todo.remindAt.value_or(m_store->now().addSecs(1800)).toLocalTime());
        line->addWidget(m_scheduled);
        line->addWidget(m_date);
        line->addStretch();
        column->addLayout(line);
        m_repeat = new RepeatPicker(todo.repeat ? Recurrence::fromRule(*todo.repeat) : std::nullopt,
                                    m_date->date(), this);
        column->addWidget(m_repeat);
        m_pastWarning = new QLabel(QStringLiteral("미래 시각을 선택하십시오."), this);
        m_pastWarning->setWordWrap(true);
        m_pastWarning->setForegroundRole(QPalette::WindowText);
        column->addWidget(m_pastWarning);
        connect(m_scheduled, &QCheckBox::toggled, this, &TodoEditor::refresh);
        connect(m_date, &QDateTimeEdit::dateTimeChanged, this, &TodoEditor::refresh);
        // A time that was in the future when chosen can pass while the editor is open.
        if (clock) {
            // Without a clock the time is checked again only when an input changes or on save.
            connect(clock, &MinuteClock::minuteChanged, this, &TodoEditor::refresh);
            clock->watch(this);
        }
    }

    m_guideWarning->setWordWrap(true);
    // Inside the list the labels would take the text colour of its base, not their own.
    m_guideWarning->setForegroundRole(QPalette::WindowText);
    column->addWidget(m_guideWarning);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancelButton = new QPushButton(QStringLiteral("취소"), this);
    buttons->addWidget(cancelButton);
    m_save->setDefault(true);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &TodoEditor::cancel);
    connect(m_save, &QPushButton::clicked, this, &TodoEditor::save);

    setFocusProxy(m_text);
    applyStyle();
    refresh();
}

QString TodoEditor::trimmedText() const
{
    return m_text->text().trimmed();
}

// The present moment itself counts as past: with the clock at 14:30:00, a picked 14:30:00 is
// refused and 14:30:01 is accepted. A done to-do has no check box, so its time never blocks
// saving.
bool TodoEditor::timeInvalid() const
{
    return m_scheduled && m_scheduled->isChecked() && m_date->dateTime() <= m_store->now();
}

void TodoEditor::refresh()
{
    // isHidden() reads the label's own flag, so the comparison works before the editor is on
    // screen, where isVisible() would be false for both labels.
    const bool hadWarnings =
        (m_pastWarning && !m_pastWarning->isHidden()) || !m_guideWarning->isHidden();
    if (m_date)
        m_date->setVisible(m_scheduled->isChecked());
    if (m_repeat)
        m_repeat->setVisible(m_scheduled->isChecked());
    if (m_pastWarning)
        m_pastWarning->setVisible(timeInvalid());
    // The trimmed text is compared, so typing a space after "a" and nothing more brings no warning
    // for a to-do whose text is "a".
    m_guideWarning->setVisible(m_todo.guideState != GuideState::none &&
                               trimmedText() != m_todo.text);
    m_save->setEnabled(!trimmedText().isEmpty() && !timeInvalid());
    const bool hasWarnings =
        (m_pastWarning && !m_pastWarning->isHidden()) || !m_guideWarning->isHidden();
    if (hadWarnings != hasWarnings)
        emit resized();
}

void TodoEditor::save()
{
    // Return in the text line can arrive through returnPressed and again through keyPressEvent();
    // m_closed lets only the first one act.
    if (m_closed || trimmedText().isEmpty() || timeInvalid())
        return;
    m_closed = true;
    std::optional<QDateTime> remindAt = m_scheduled && m_scheduled->isChecked()
                                            ? std::optional<QDateTime>(m_date->dateTime().toUTC())
                                            : std::nullopt;
    // An untouched rule this version cannot read stays as it was.
    std::optional<QString> repeat = m_todo.repeat;
    std::optional<Recurrence> rule = repeat ? Recurrence::fromRule(*repeat) : std::nullopt;
    // A touched picker decides alone: its rule replaces the old one, and no rule clears the
    // repeat.
    if (m_repeat && m_repeat->touched()) {
        rule = m_repeat->recurrence(m_date->date());
        repeat = rule ? std::optional(rule->rule()) : std::nullopt;
    }
    if (rule && remindAt) {
        // The repeat keeps the chosen time of day, and the reminder is its first occurrence
        // from the chosen moment on.
        const QTime time = m_date->time();
        // Seconds are dropped here, because the picker can hold some it does not display: opened
        // at 14:10:25, it starts at 14:40:25, and picked becomes 14:40:00. Searching from one
        // second earlier, 14:39:59, lets 14:40 itself be the first occurrence.
        const QDateTime picked(m_date->date(), QTime(time.hour(), time.minute()));
        *rule = rule->at(time.hour(), time.minute());
        repeat = rule->rule();
        remindAt = rule->nextAfter(picked.toUTC().addSecs(-1), time.hour(), time.minute());
    }
    // Closed first: the store's change re-creates the row.
    emit finished();
    // Members are still read after finished() was emitted, so a receiver must not delete the
    // editor directly within that signal.
    m_store->edit(m_todo.id, trimmedText(), remindAt, repeat);
}

void TodoEditor::cancel()
{
    if (m_closed)
        return;
    m_closed = true;
    emit finished();
}

// Wrapped warnings make the height depend on the width. While they are hidden the layout may have
// no such dependence, and its plain size hint is used.
int TodoEditor::heightForWidth(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->totalSizeHint().height();
}

void TodoEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        save();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TodoEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_text->setFocus(Qt::OtherFocusReason);
}

// Both palettes start from the editor's current one, so they must be built again when it changes.
// The labels draw with WindowText, hence that is the role recoloured.
void TodoEditor::applyStyle()
{
    const QFont callout = Theme::font(Theme::Text::callout, font());
    QPalette orange = palette();
    orange.setColor(QPalette::WindowText, Theme::color(Theme::Color::orange, palette()));
    if (m_pastWarning) {
        m_pastWarning->setFont(callout);
        m_pastWarning->setPalette(orange);
    }
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, Theme::color(Theme::Color::secondary, palette()));
    m_guideWarning->setFont(callout);
    m_guideWarning->setPalette(secondary);
    // "저장" is the default action and looks it: the button paints the accent fill itself,
    // since the style would lighten a fill given through the palette until white on it no
    // longer reads.
}

void TodoEditor::changeEvent(QEvent* event)
{
    // The editor is made before the list takes it in; the list's font and colours count.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::ParentChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void TodoEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::Color::secondary, palette());
    // About 18 of 255, so the list's background shows through the fill.
    fill.setAlphaF(0.07f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
