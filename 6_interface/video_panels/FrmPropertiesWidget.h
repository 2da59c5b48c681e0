#pragma once
// The frame rate multiplication section over the output property model: the factor by which the
// output frame rate is multiplied (property 23, 1 reads "Off"), bounded by the platform, and the
// resulting output frame rate (property 13) beside it, shown and styled from its flags. The hosts
// (the camera panel, the video network panel) set the platform definition before binding the
// model; the section keeps no state of its host. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <memory>

class PlatformDefinition;
class QLabel;
class QSpinBox;

class FrmPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Property 13 carries the Warning flag while the rate lies outside the platform's range.
    enum Property { OutputFrameRateProperty = 13, MultiplierProperty = 23 };

    explicit FrmPropertiesWidget(QWidget *parent = nullptr);

    // The factor's range: 1 to the platform's maximum, or only 1 without a platform.
    void setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition);

    QLabel *multiplierLabel() const { return m_multiplierLabel; }
    QLabel *resultLabel() const { return m_resultLabel; }
    QSpinBox *multiplierEditor() const { return m_multiplierEditor; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    QLabel *m_multiplierLabel;
    QLabel *m_resultLabel;
    QSpinBox *m_multiplierEditor;
};
