#pragma once
// The row of numbered toggle buttons with which output frames are chosen (button i is output
// frame i + 1). The picker holds the chosen frames as a bit set; a change made with the buttons
// never leaves cleared bits at the end of the set, so unchecking the highest frame shortens it,
// while a bit beyond the buttons (the count lowered under a chosen frame) is kept. Main thread.

#include "widgets/project/WidgetArray.h"

#include "os/util/BitvectorMetaType.h"

#include <QHBoxLayout>
#include <QToolButton>

class OutputFrameButton : public QToolButton
{
    Q_OBJECT

public:
    explicit OutputFrameButton(QWidget *parent = nullptr);

    qint64 index() const { return m_index; }
    // The text follows: the index + 1.
    void setIndex(qint64 index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_index = -1;
};

class OutputFramePickerWidget : public WidgetArray<OutputFrameButton, QHBoxLayout, QWidget>
{
    Q_OBJECT

public:
    explicit OutputFramePickerWidget(QWidget *parent = nullptr);

    const Bitvector &outputFrames() const { return m_outputFrames; }
    // Stores the set and checks the buttons from it; no signal. Nothing for an equal set.
    void setOutputFrames(const Bitvector &outputFrames);
    // False beyond the set.
    bool isFrameSelected(qint64 index) const;
    // Sets or clears one bit (see the header) and emits outputFramesChanged; nothing when the
    // bit already has that value.
    void setFrameSelected(qint64 index, bool selected);

signals:
    void outputFramesChanged(const Bitvector &outputFrames);

protected:
    void widgetAdded(OutputFrameButton *button) override;
    void widgetAboutToBeRemoved(OutputFrameButton *button) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Bitvector m_outputFrames;
};
