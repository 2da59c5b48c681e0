#pragma once
// The genlock section over the output property model: the source editor, under it the message
// that ultra low latency needs the active input as source (shown while property 16 is true), and
// the phase offset editor. Both editors are views of the same model; the source editor is enabled
// from the flags of property 12, the phase offset editor from those of 17. The hosts (the camera
// panel, the video network panel) decide whether the two rows are shown. It keeps no state of
// its host. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <memory>

class GenlockPhaseOffsetWidget;
class GenlockSourceWidget;
class PlatformConfiguration;
class QLabel;

class GenlockPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Property { SourceProperty = 12, UltraLowLatencyNeedsActiveInputProperty = 16, PhaseOffsetTypeProperty = 17 };

    explicit GenlockPropertiesWidget(QWidget *parent = nullptr);

    void setModel(AbstractPropertyModel *model) override;
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);
    // The row label and its editor together.
    void setSourceVisible(bool visible);
    void setPhaseOffsetVisible(bool visible);

    GenlockSourceWidget *sourceWidget() const { return m_source; }
    GenlockPhaseOffsetWidget *phaseOffsetWidget() const { return m_phaseOffset; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *sourceLabel() const { return m_sourceLabel; }
    QLabel *phaseOffsetLabel() const { return m_phaseOffsetLabel; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    GenlockSourceWidget *m_source;
    GenlockPhaseOffsetWidget *m_phaseOffset;
    QLabel *m_message;
    QLabel *m_sourceLabel;
    QLabel *m_phaseOffsetLabel;
};
