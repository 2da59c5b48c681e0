/*
 * Lays out the source editor, a latency message and the phase offset editor as one section and
 * hands the same model to both editors. The editors read and write their values themselves; this
 * widget only reacts to the message property and to the enabled flags of the two rows. A platform
 * configuration concerns the source editor alone and is passed on to it.
 */
#include "video_panels/GenlockPropertiesWidget.h"

#include "video_panels/GenlockPhaseOffsetWidget.h"
#include "video_panels/GenlockSourceWidget.h"

#include <QGridLayout>
#include <QLabel>

GenlockPropertiesWidget::GenlockPropertiesWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_source(new GenlockSourceWidget),
      m_phaseOffset(new GenlockPhaseOffsetWidget),
      m_message(new QLabel),
      m_sourceLabel(new QLabel),
      m_phaseOffsetLabel(new QLabel)
{
    m_message->setProperty("label_style", 2);
    // Hidden until the model reports the property as true.
    m_message->hide();
    m_sourceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_phaseOffsetLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The source label spans rows 0 and 1, so it stays centred beside the editor and the message
    // under it.
    layout->addWidget(m_sourceLabel, 0, 0, 2, 1);
    layout->addWidget(m_source, 0, 1);
    layout->addWidget(m_message, 1, 1);
    layout->addWidget(m_phaseOffsetLabel, 2, 0);
    layout->addWidget(m_phaseOffset, 2, 1);
    layout->setColumnStretch(1, 1);
    setTabOrder(m_source, m_phaseOffset);
    retranslate();
}

// Both editors have to follow each change of model, otherwise they would go on showing and writing
// the previous one.
void GenlockPropertiesWidget::setModel(AbstractPropertyModel *model)
{
    TranslatableWidget::setModel(model);
    m_source->setModel(model);
    m_phaseOffset->setModel(model);
}

void GenlockPropertiesWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    m_source->setPlatformConfiguration(configuration);
}

// The message in row 1 is not touched here; its visibility follows the model property only.
void GenlockPropertiesWidget::setSourceVisible(bool visible)
{
    m_sourceLabel->setVisible(visible);
    m_source->setVisible(visible);
}

void GenlockPropertiesWidget::setPhaseOffsetVisible(bool visible)
{
    m_phaseOffsetLabel->setVisible(visible);
    m_phaseOffset->setVisible(visible);
}

void GenlockPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == UltraLowLatencyNeedsActiveInputProperty)
        m_message->setVisible(value.toBool());
}

void GenlockPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    // Disabling an editor widget disables the controls inside it too, so one call per row is
    // enough.
    if (property == SourceProperty)
        m_source->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    else if (property == PhaseOffsetTypeProperty)
        m_phaseOffset->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
}

void GenlockPropertiesWidget::onModelChanged()
{
    // A newly set model is read once here, for the message and for the enabled state of both rows.
    refreshPropertyValue(UltraLowLatencyNeedsActiveInputProperty);
    refreshPropertyFlags(SourceProperty);
    refreshPropertyFlags(PhaseOffsetTypeProperty);
}

void GenlockPropertiesWidget::retranslate()
{
    // The no-break space keeps "requires" and "Active" on the same line.
    m_message->setText(tr("Ultra Low Latency requires\u00A0Active Input genlock"));
    m_sourceLabel->setText(tr("Source"));
    m_phaseOffsetLabel->setText(tr("Phase Offset"));
}
