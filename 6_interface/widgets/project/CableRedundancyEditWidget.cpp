/*
 * Keeps a row of check boxes in step with a bit mask. The platform definition sets the number of
 * boxes and their texts; a toggle reaches loopToggled with the box's index, which changes that bit
 * and emits the whole mask.
 */
#include "widgets/project/CableRedundancyEditWidget.h"

#include "platform_definitions/PlatformDefinition.h"

#include <algorithm>

CableRedundancyEditWidget::CableRedundancyEditWidget() : WidgetArray(nullptr) { }

void CableRedundancyEditWidget::setPlatformDefinition(const PlatformDefinition *definition)
{
    m_loopCount = definition ? definition->redundantLoopCount() : 0;
    resize(m_loopCount);
    updateTexts(definition);
}

void CableRedundancyEditWidget::updateTexts(const PlatformDefinition *definition)
{
    if (!definition)
        return;
    const bool trunks = definition->platformType() == PlatformType::Varro;
    for (unsigned loop = 0; loop < m_loopCount && loop < widgets.size(); ++loop) {
        // Loop i joins the indices 2i and 2i + 1, so loop 1 takes its names from indices 2 and 3.
        const quint32 first = 2 * loop;
        const QString text = trunks
            ? tr("Trunk %1 loops back to trunk %2").arg(definition->trunkName(first), definition->trunkName(first + 1))
            : tr("Port %1 loops back to port %2").arg(definition->portName(first), definition->portName(first + 1));
        widgets[loop]->setText(text);
    }
}

void CableRedundancyEditWidget::clear()
{
    // Unchecking runs through loopToggled, so a checked box emits a mask on its way; callers that
    // want silence block this widget's signals.
    for (QCheckBox *box : widgets)
        box->setChecked(false);
    m_enabledLoops = 0;
}

void CableRedundancyEditWidget::widgetAdded(QCheckBox *box)
{
    // The position in widgets becomes the loop number, so the box must already be in the list when
    // this runs.
    const auto found = std::find(widgets.begin(), widgets.end(), box);
    if (found == widgets.end())
        return;
    const unsigned loop = unsigned(found - widgets.begin());
    connect(box, &QCheckBox::toggled, this, [this, loop](bool checked) { loopToggled(loop, checked); });
}

void CableRedundancyEditWidget::loopToggled(unsigned loop, bool checked)
{
    // Shifting a 32-bit value by 32 or more is undefined.
    if (loop > 31)
        return;
    if (checked)
        m_enabledLoops |= 1u << loop;
    else
        m_enabledLoops &= ~(1u << loop);
    emit enabledLoopsChanged(m_enabledLoops);
}
