/*
 * Lets a person choose how a reminder repeats: a box for the kind and seven weekday buttons that
 * show only for the weekly kind. The constructor fills both from an existing recurrence, each
 * later change sets m_touched and emits changed(), and recurrence() turns the controls back into a
 * rule.
 */
#include "ui/todos/RepeatPicker.h"

#include "ui/common/Theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The values double as row numbers of the box, so their order must match the items added in the
// constructor.
enum Kind { none, daily, weekdays, weekly, monthly };

Kind kindOf(const std::optional<Recurrence>& repeat)
{
    if (!repeat)
        return none;
    switch (repeat->freq) {
    case Recurrence::Freq::daily:
        return daily;
    case Recurrence::Freq::weekly:
        // Monday to Friday has its own entry. Ticking exactly those five days under "매주" therefore
        // comes back as "평일" when the rule is loaded again.
        return repeat->weekdays == QList<int>{1, 2, 3, 4, 5} ? weekdays : weekly;
    case Recurrence::Freq::monthly:
        return monthly;
    }
    return none;
}

} // namespace

RepeatPicker::RepeatPicker(const std::optional<Recurrence>& repeat, QDate day, QWidget* parent)
    : QWidget(parent)
    , m_kind(new QComboBox(this))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_kind->setAccessibleName(QStringLiteral("반복"));
    m_kind->addItems({QStringLiteral("반복 안 함"), QStringLiteral("매일"), QStringLiteral("평일"),
                      QStringLiteral("매주"), QStringLiteral("매월")});
    // Set before the signals are connected, as are the ticks below, so loading a rule does not
    // count as a change by the person.
    m_kind->setCurrentIndex(kindOf(repeat));
    line->addWidget(m_kind);
    // For the other kinds the day's own weekday is ticked in advance, ready for a switch to "매주".
    const QList<int> chosen =
        kindOf(repeat) == weekly ? repeat->weekdays : QList<int>{day.dayOfWeek()};
    for (int d = 1; d <= 7; ++d) {
        auto* button = new QToolButton(this);
        button->setText(weekdayName(d).left(1));
        button->setAccessibleName(weekdayName(d));
        button->setCheckable(true);
        button->setChecked(chosen.contains(d));
        line->addWidget(button);
        m_days << button;
        connect(button, &QToolButton::toggled, this, [this] {
            m_touched = true;
            paintDays();
            emit changed();
        });
    }
    line->addStretch();
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        m_touched = true;
        refresh();
        emit changed();
    });
    refresh();
    paintDays();
}

// A ticked day in the accent fill, as the chosen segment elsewhere: the style's own sunken look
// is hard to tell from the plain one in a dark palette.
void RepeatPicker::paintDays()
{
    // Starts from the picker's own palette each time, so an unticked button loses the accent
    // again.
    const QPalette base = palette();
    QPalette ticked = base;
    ticked.setColor(QPalette::Button, Theme::color(Theme::Color::accentFill, base));
    ticked.setColor(QPalette::ButtonText, base.color(QPalette::HighlightedText));
    for (QToolButton* button : std::as_const(m_days))
        button->setPalette(button->isChecked() ? ticked : base);
}

void RepeatPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintDays();
}

void RepeatPicker::refresh()
{
    // Hidden buttons keep their ticks, so leaving "매주" and returning restores the chosen days.
    for (QToolButton* button : std::as_const(m_days))
        button->setVisible(m_kind->currentIndex() == weekly);
}

std::optional<Recurrence> RepeatPicker::recurrence(QDate day) const
{
    switch (m_kind->currentIndex()) {
    case daily:
        return Recurrence::daily();
    case weekdays:
        return Recurrence::weekly({1, 2, 3, 4, 5});
    case weekly: {
        // Collected in ascending order, Monday as 1, the form kindOf() compares with.
        QList<int> days;
        for (int d = 1; d <= 7; ++d) {
            if (m_days.at(d - 1)->isChecked())
                days << d;
        }
        // No day ticked: the reminder's own weekday.
        return Recurrence::weekly(days.isEmpty() ? QList<int>{day.dayOfWeek()} : days);
    }
    // The day of the month comes from the argument, not from the day given at construction, so a
    // date changed since then is followed.
    case monthly:
        return Recurrence::monthly(day.day());
    default:
        return std::nullopt;
    }
}
