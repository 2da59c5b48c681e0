/*
 * Ties an enable box, a frame picker and an activity label to the fallback frame properties of one
 * model. Edits by the user go out through setModelValue, and values from the model come in through
 * updatePropertyValue, which sets the controls. When a model is bound, onModelChanged asks for the
 * three values again, so the panel shows the model's state without waiting for a change.
 */
#include "video_panels/FallbackFramePropertiesWidget.h"

#include "widgets/presets/FramePickerButton.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

FallbackFramePropertiesWidget::FallbackFramePropertiesWidget(
    const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent)
    : TranslatableWidget(parent),
      m_enableLabel(new QLabel(this)),
      m_enableCheckBox(new QCheckBox(this)),
      m_activeLabel(new QLabel(this)),
      m_frameLabel(new QLabel(this)),
      m_framePicker(new FramePickerButton(this))
{
    setObjectName(QStringLiteral("FallbackFramePropertiesWidget"));
    auto *layout = new QGridLayout(this);
    m_enableLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_enableLabel, 0, 0);
    layout->addWidget(m_enableCheckBox, 0, 1);
    layout->addWidget(m_activeLabel, 0, 2);
    layout->addWidget(m_frameLabel, 1, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(m_framePicker, 1, 1, 1, 2);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);

    // The model is bound before the edit signals are connected, so values shown while binding are
    // not written back as edits. Without a configuration the panel stays unbound.
    if (configuration) {
        m_framePicker->setFrameStoreModel(configuration->frameStoreModel());
        setModel(configuration->propertyModel(PropertyIds::FallbackFrame));
    }
    connect(m_enableCheckBox, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(EnabledProperty, state != Qt::Unchecked); });
    connect(m_framePicker, &FramePickerButton::frameSelected, this,
            [this](FrameId frame) { setModelValue(FrameProperty, frame); });
}

void FallbackFramePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case EnabledProperty:
        m_framePicker->blockPickerSignals(value.toBool());
        m_framePicker->setPickerFlag(value.toBool());
        setCheckBoxValue(m_enableCheckBox, value);
        break;
    case FrameProperty: {
        const FrameId frame = value.toUInt();
        {
            // Without the blocker, a frameSelected sent while the model's frame is being shown
            // would come back as a write.
            const QSignalBlocker blocker(m_framePicker);
            // 0xFFFFFFFF becomes an empty optional, while 0 is a frame like any other.
            m_framePicker->setFrame(frame == NoFrame ? std::nullopt : std::optional<FrameId>(frame));
        }
        m_enableCheckBox->setEnabled(frame != NoFrame);
        break;
    }
    case ActiveProperty:
        m_activeLabel->setVisible(value.toBool());
        break;
    default:
        break;
    }
}

void FallbackFramePropertiesWidget::onModelChanged()
{
    // Unbinding leaves the last shown values in place.
    if (!model())
        return;
    refreshPropertyValue(EnabledProperty);
    refreshPropertyValue(FrameProperty);
    refreshPropertyValue(ActiveProperty);
}

void FallbackFramePropertiesWidget::retranslate()
{
    m_enableLabel->setText(tr("Enable"));
    m_activeLabel->setText(tr("Fallback active"));
    m_frameLabel->setText(tr("Frame"));
}
