#pragma once
// The button that chooses one stored frame of the frame store: it shows the chosen frame ("Frame
// <id>", or "No frame") and reports a choice with frameSelected. While the picker's signals are
// blocked, a choice changes nothing and reports nothing. This is the plain form that the stage
// panels use; choosing happens through pick (the frame list of the store is not offered yet).
// Main thread.

#include "property_models/PropertyValues.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

class FrameStoreModel;

class FramePickerButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FramePickerButton(QWidget *parent = nullptr);

    // Not owned; may be null.
    void setFrameStoreModel(FrameStoreModel *model) { m_frameStore = model; }
    FrameStoreModel *frameStoreModel() const { return m_frameStore; }

    // The shown frame; no frame for nullopt. Emits nothing.
    void setFrame(std::optional<FrameId> frame);
    std::optional<FrameId> frame() const { return m_frame; }

    void blockPickerSignals(bool block) { m_pickerBlocked = block; }
    bool pickerSignalsBlocked() const { return m_pickerBlocked; }

    // A choice in the picker: shows the frame and emits frameSelected, unless the picker's or the
    // button's signals are blocked, when nothing changes.
    void pick(FrameId frame);

signals:
    void frameSelected(FrameId frame);

private:
    void updateText();

    FrameStoreModel *m_frameStore = nullptr;
    std::optional<FrameId> m_frame;
    bool m_pickerBlocked = false;
};
