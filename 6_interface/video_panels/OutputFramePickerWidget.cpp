/*
 * Keeps a set of chosen output frames and a row of checkable buttons in step. A click travels from
 * a button's toggled signal to setFrameSelected, which edits the set and emits the change; a set
 * given from outside is stored first and then shown on the buttons with their signals blocked.
 * Each button takes its index from its position in the array when it is added.
 */
#include "video_panels/OutputFramePickerWidget.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

OutputFrameButton::OutputFrameButton(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bold = font();
    bold.setWeight(75);
    setFont(bold);
    // The index starts at -1, so this call passes the equality test and gives the button its first
    // text, "1".
    setIndex(0);
}

void OutputFrameButton::setIndex(qint64 index)
{
    if (index == m_index)
        return;
    m_index = index;
    setText(QString::number(index + 1));
}

void OutputFrameButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_Raised;
    // The number is dark grey unless the button is checked, or enabled with the pointer over it.
    // Only this paint's option changes, not the widget's palette.
    if (!isChecked() && !(isEnabled() && underMouse()))
        option.palette.setColor(QPalette::ButtonText, QColor(64, 64, 64));
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

OutputFramePickerWidget::OutputFramePickerWidget(QWidget *parent) : WidgetArray(parent)
{
    layout->setSpacing(0);
    alwaysVisible = true;
    QPalette black = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        black.setBrush(group, QPalette::Base, Qt::black);
    setPalette(black);
}

void OutputFramePickerWidget::setOutputFrames(const Bitvector &outputFrames)
{
    if (outputFrames.size() == m_outputFrames.size() && outputFrames == m_outputFrames)
        return;
    m_outputFrames = outputFrames;
    for (OutputFrameButton *button : widgets) {
        if (!button)
            continue;
        const QSignalBlocker blocker(button);
        button->setChecked(isFrameSelected(button->index()));
    }
}

bool OutputFramePickerWidget::isFrameSelected(qint64 index) const
{
    return index >= 0 && m_outputFrames.test(size_t(index));
}

void OutputFramePickerWidget::setFrameSelected(qint64 index, bool selected)
{
    if (index < 0 || isFrameSelected(index) == selected)
        return;
    if (selected) {
        m_outputFrames.set(size_t(index), true);
    } else {
        m_outputFrames.reset(size_t(index));
        // Clearing the top bit drops the cleared bits below it too: with bits 0 and 3 set,
        // clearing 3 shrinks the size from 4 to 1. Clearing a lower bit leaves the size alone.
        if (size_t(index) + 1 == m_outputFrames.size()) {
            size_t size = m_outputFrames.size();
            while (size > 0 && !m_outputFrames.test(size - 1))
                --size;
            m_outputFrames.resize(size);
        }
    }
    emit outputFramesChanged(m_outputFrames);
}

void OutputFramePickerWidget::widgetAdded(OutputFrameButton *button)
{
    const qint64 index = qint64(std::find(widgets.begin(), widgets.end(), button) - widgets.begin());
    button->setIndex(index);
    // Checked before the connection is made, so showing the initial state doesn't run
    // setFrameSelected.
    button->setChecked(isFrameSelected(index));
    connect(button, &QToolButton::toggled, this, [this, index](bool on) { setFrameSelected(index, on); });
}

void OutputFramePickerWidget::widgetAboutToBeRemoved(OutputFrameButton *button)
{
    // The connected lambda holds a fixed index; the frame's bit stays in the set after the button
    // goes.
    disconnect(button, nullptr, this, nullptr);
}

void OutputFramePickerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0.5, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().brush(QPalette::Base));
    painter.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 2, 2, Qt::AbsoluteSize);
}
