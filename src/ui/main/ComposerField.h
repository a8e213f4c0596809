#pragma once

#include <QLineEdit>

// The quick-add field. Return submits what is typed including a syllable an input method is
// still composing: the text is taken once the method has committed it, and only once.
class ComposerField : public QLineEdit {
    Q_OBJECT
public:
    explicit ComposerField(QWidget* parent = nullptr);

    bool composing() const { return !m_preedit.isEmpty(); }
    // Whether anything but blanks is typed, counting a syllable still being composed.
    bool hasDraft() const;
    // Return, or the add button: submits now, or once the syllable being composed is committed.
    void submit();

signals:
    void submitted();
    void downPressed();
    // A syllable began or ended being composed; the text itself may not have changed.
    void compositionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString m_preedit;
    bool m_submitOnCommit = false;
};
