#pragma once
// One check box per cable-redundancy loop of the processor, each naming the two ports (or, on
// Varro, the two trunks) that loop back to each other. enabledLoops has bit i set while loop i is
// checked; each toggle emits the new mask. Main thread.

#include "widgets/project/WidgetArray.h"

#include <QCheckBox>
#include <QVBoxLayout>

class PlatformDefinition;

class CableRedundancyEditWidget : public WidgetArray<QCheckBox, QVBoxLayout, QWidget>
{
    Q_OBJECT

public:
    CableRedundancyEditWidget();

    // One box per loop of the definition (none without one), with its texts.
    void setPlatformDefinition(const PlatformDefinition *definition);
    void updateTexts(const PlatformDefinition *definition);
    // Unchecks every box and empties the mask; emits nothing of its own.
    void clear();

    unsigned loopCount() const { return m_loopCount; }
    unsigned enabledLoops() const { return m_enabledLoops; }

signals:
    void enabledLoopsChanged(uint enabledLoops);

protected:
    void widgetAdded(QCheckBox *box) override;

private:
    void loopToggled(unsigned loop, bool checked);

    unsigned m_loopCount = 0;
    unsigned m_enabledLoops = 0;
};
