#pragma once
// The fallback frame panel (model id 18), a plain panel without a frame: whether the fallback frame
// is enabled (property 4), which stored frame it is (5; 0xFFFFFFFF for none) and whether it is shown
// now (6, "Fallback active"). The enable box is enabled only once a frame is set, and while the
// fallback frame is enabled the frame cannot be changed. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <memory>

class FramePickerButton;
class PlatformConfiguration;
class QCheckBox;
class QLabel;

class FallbackFramePropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Property { EnabledProperty = 4, FrameProperty = 5, ActiveProperty = 6 };
    static constexpr quint32 NoFrame = 0xFFFFFFFF;

    FallbackFramePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                  QWidget *parent = nullptr);

    QCheckBox *enableCheckBox() const { return m_enableCheckBox; }
    QLabel *activeLabel() const { return m_activeLabel; }
    FramePickerButton *framePicker() const { return m_framePicker; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    QLabel *m_enableLabel;
    QCheckBox *m_enableCheckBox;
    QLabel *m_activeLabel;
    QLabel *m_frameLabel;
    FramePickerButton *m_framePicker;
};
