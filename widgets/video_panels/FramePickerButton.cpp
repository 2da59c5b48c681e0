/*
 * Keeps the button's text in step with the stored frame: both the constructor and setFrame end in
 * updateText, and pick goes through setFrame before it emits.
 */
#include "widgets/video_panels/FramePickerButton.h"

FramePickerButton::FramePickerButton(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("framePickerButton"));
    updateText();
}

void FramePickerButton::setFrame(std::optional<FrameId> frame)
{
    m_frame = frame;
    updateText();
}

void FramePickerButton::pick(FrameId frame)
{
    if (m_pickerBlocked || signalsBlocked())
        return;
    // Stored first, so a connected slot already reads the new frame.
    setFrame(frame);
    emit frameSelected(frame);
}

void FramePickerButton::updateText()
{
    setText(m_frame ? tr("Frame %1").arg(*m_frame) : tr("No frame"));
}
