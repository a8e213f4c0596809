#pragma once

#include "core/time/Recurrence.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QToolButton;

// The editor's repeat choice: none, every day, weekdays, every week on chosen days, or every month
// on the reminder's day of the month.
class RepeatPicker : public QWidget {
    Q_OBJECT
public:
    // Starts from `repeat` (an RRULE, or nothing); `day` gives the weekday to offer for a week.
    RepeatPicker(const std::optional<Recurrence>& repeat, QDate day, QWidget* parent = nullptr);

    // The chosen repeat for a reminder on `day`; nothing for "반복 안 함".
    std::optional<Recurrence> recurrence(QDate day) const;
    // Whether the user changed the choice since the editor opened.
    bool touched() const { return m_touched; }

signals:
    void changed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void paintDays();

    QComboBox* m_kind;
    QList<QToolButton*> m_days; // 월 … 일
    bool m_touched = false;
};
