#pragma once

#include <QLineEdit>

// The quick-add field. Return submits what is typed including a syllable an input method is
// still composing: the text is taken once the method has committed it, and only once.
class ComposerField : public QLineEdit {
    Q_OBJECT
public:
    explicit ComposerField(QWidget* parent = nullptr);

    bool composing() const { return !m_preedit.isEmpty(); }
    // Return, or the add button: submits now, or once the syllable being composed is committed.
    void submit();

signals:
    void submitted();
    void downPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString m_preedit;
    bool m_submitOnCommit = false;
};
