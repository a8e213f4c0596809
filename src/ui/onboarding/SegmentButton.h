#pragma once

#include "ui/common/AccentButton.h"

// One choice of a segmented picker: checkable, filled with the accent while chosen, and with a
// focus ring of its own that stays visible on that fill, where the style's ring would vanish.
class SegmentButton : public AccentButton {
    Q_OBJECT
public:
    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
