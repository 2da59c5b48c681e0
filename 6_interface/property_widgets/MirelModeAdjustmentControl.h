#pragma once
// One seam or module adjustment of the Mirel mode: its title, the key that holds it, a wrapping
// thumb wheel and a reset button. Wheel moves are summed and handed to the Mirel tool at most
// once per 30 ms (moves that cancel out send nothing); the tool's nudges of the same type turn
// the wheel, so keyboard and wheel nudges take the same road. The control frames itself while
// its type is held, and the two seam-end controls are named after the orientation of the
// selected seams. The tool is reached through MirelAdjustmentLink. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;
class ThumbWheelWidget;

class MirelModeAdjustmentControl : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // The type of a new control: none.
    static constexpr int NoType = 15;
    static constexpr int FlushIntervalMs = 30;

    explicit MirelModeAdjustmentControl(QWidget *parent = nullptr);

    void retranslate() override;
    // Sets the title (types 0 to 13; others keep it) and the key hint of the type.
    void setAdjustmentType(int type);
    int adjustmentType() const { return m_adjustmentType; }

    bool isHighlighted() const { return m_highlighted; }
    int pendingSteps() const { return m_pendingSteps; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *keyLabel() const { return m_keyLabel; }
    ThumbWheelWidget *thumbWheel() const { return m_thumbWheel; }
    QToolButton *resetButton() const { return m_resetButton; }
    QTimer *flushTimer() const { return m_flushTimer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addSteps(int steps);
    void flush();
    void updateHighlight();
    void relabelSeamEnds(bool verticalSelected, bool horizontalSelected);

    QLabel *m_titleLabel;
    QLabel *m_keyLabel;
    ThumbWheelWidget *m_thumbWheel;
    QTimer *m_flushTimer;
    QToolButton *m_resetButton;
    int m_adjustmentType = NoType;
    int m_pendingSteps = 0;
    bool m_highlighted = false;
};
