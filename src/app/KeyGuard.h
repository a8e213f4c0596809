#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// A window that comes up on its own (a reminder, a question from a link) appears while the
// person may be typing into another program. The keys of the first moment were meant for
// that program: they are ignored here, so a Space or Return cannot answer or close what was
// never seen, and neither can a close asked for in that moment.
class KeyGuard : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 guardMs = 1000;

    // Made a child of `window`.
    explicit KeyGuard(QWidget* window);

    // The window was just brought up: the moment starts again.
    void start();
    bool guarding() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QElapsedTimer m_since;
};
