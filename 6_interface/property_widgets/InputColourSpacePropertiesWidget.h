#pragma once
// The "Video Input Colour Space" panel over property model 26 of the platform configuration: the
// list of video inputs (the configuration's proxy and selection, so a choice here is the
// application's selection), and below it the targets of the selected inputs and whether HDMI
// InfoFrames override them (property 18; partially checked when the inputs differ). Only the part
// below the list follows stacking. A click on a target that the chart shows disabled flashes the
// stacking toggle while the unit follows a stack leader, else the override box (green fading to
// the base colour over 400 ms): the override is what disables the targets then.
//
// Each configuration replaces the previous one's bindings, its chart connection and its reset
// action. Main thread only.

#include "property_widgets/ColourSpacePropertiesWidget.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

class PlatformConfiguration;
class QCheckBox;
class QVariantAnimation;
class ShrinkWrappedListView;
class SpectrelTargetsWidget;

class InputColourSpacePropertiesWidget : public ColourSpacePropertiesWidget
{
    Q_OBJECT

public:
    explicit InputColourSpacePropertiesWidget(QWidget *parent = nullptr);
    ~InputColourSpacePropertiesWidget() override;

    // Null: the list loses its model and every other binding stays.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    QWidget *stackableWidget() const override { return m_lowerPart; }
    void refreshProperties() override;
    void retranslate() override;

    // The chart's report of a click on a disabled target.
    void onDisabledTargetClicked();

    ShrinkWrappedListView *inputList() const { return m_inputList; }
    SpectrelTargetsWidget *targetsWidget() const { return m_targets; }
    QCheckBox *overrideBox() const { return m_overrideBox; }
    QVariantAnimation *overrideHighlight() const { return m_highlight; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;

private:
    void paintOverrideFlash();

    ShrinkWrappedListView *m_inputList;
    QWidget *m_lowerPart;
    SpectrelTargetsWidget *m_targets;
    QCheckBox *m_overrideBox;
    QVariantAnimation *m_highlight;
    QMetaObject::Connection m_chartConnection;
    QPointer<QAction> m_resetAction;
};
