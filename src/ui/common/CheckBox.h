#pragma once

#include <QCheckBox>

// A check box whose empty box keeps a visible rim: on a dark palette the style fills it with
// the base colour and outlines it with a shade of the window, which leaves it all but unseen.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
