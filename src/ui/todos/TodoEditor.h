#pragma once

#include "core/todos/Todo.h"

#include <QWidget>

class MinuteClock;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class RepeatPicker;
class Store;

// Edits one to-do in place of its line: the text and, for an open to-do, its own reminder
// time and how it repeats. It refuses a time that is not in the future and warns when a changed
// text will drop the AI guide. Its state is taken from the to-do when it opens; only save() reaches
// the store.
class TodoEditor : public QWidget {
    Q_OBJECT
public:
    TodoEditor(const Todo& todo, Store* store, MinuteClock* clock, QWidget* parent = nullptr);

    // Applies the edit and closes, unless the text is empty or the time is not in the future.
    void save();
    // Closes without changing the to-do.
    void cancel();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // The editor is done, saved or not; the row shows its line again.
    void finished();
    // Its height may have changed (a warning came or went).
    void resized();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString trimmedText() const;
    bool timeInvalid() const;
    void refresh();
    void applyStyle();

    Todo m_todo;
    Store* m_store;
    QLineEdit* m_text;
    QCheckBox* m_scheduled = nullptr;
    QDateTimeEdit* m_date = nullptr;
    RepeatPicker* m_repeat = nullptr;
    QLabel* m_pastWarning = nullptr;
    QLabel* m_guideWarning;
    QPushButton* m_save;
    bool m_closed = false;
};
