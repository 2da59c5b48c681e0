#pragma once
// The side-column panel of the colour replace stage of the edited preset, over property model 13:
// the source ("From") and target ("To") colours, each with a colour button that opens the shared
// colour picker, a button that picks it from the video and one that copies it onto the other
// colour (the model's actions 2 to 5); the colour and brightness tolerances, softness and strength
// in per cent; the hue, saturation and brightness switches, the matte view and the method. While a
// picker is open every colour picked goes to the model at once, and the model's answer reaches
// the button and the open picker. Hiding the panel ends a pick from the video that is still going
// on (the interface state machine handed in; none: nothing). The panel applies no flags; values
// from the model never go back to it. Main thread only.

#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include "vortan_widgets/PopoverHandle.h"

#include <QPointer>
#include <QRgba64>

#include <memory>

class ColourButton;
class DragValWidget;
class PlatformConfiguration;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class StateMachine;
class VortanToolButton;

namespace Ui {
// The form of the colour replace panel.
struct ColourReplacePropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QWidget *container = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *fromLabel = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    ColourButton *sourceColourButton = nullptr;
    VortanToolButton *pickSourceFromVideoButton = nullptr;
    QToolButton *sourceToTargetButton = nullptr;
    QLabel *toLabel = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    ColourButton *targetColourButton = nullptr;
    VortanToolButton *pickTargetFromVideoButton = nullptr;
    QToolButton *targetToSourceButton = nullptr;
    QLabel *colourToleranceLabel = nullptr;
    DragValWidget *colourToleranceEdit = nullptr;
    QLabel *hueEnableLabel = nullptr;
    QCheckBox *hueEnableEdit = nullptr;
    QLabel *brightnessToleranceLabel = nullptr;
    DragValWidget *brightnessToleranceEdit = nullptr;
    QLabel *saturationEnableLabel = nullptr;
    QCheckBox *saturationEnableEdit = nullptr;
    QLabel *brightnessEnableLabel = nullptr;
    QCheckBox *brightnessEnableEdit = nullptr;
    QLabel *softnessLabel = nullptr;
    DragValWidget *softnessEdit = nullptr;
    QLabel *strengthLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    DragValWidget *strengthEdit = nullptr;
    QLabel *viewMatteLabel = nullptr;
    QCheckBox *viewMatteEdit = nullptr;
    QLabel *methodLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QComboBox *methodEdit = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ColourReplacePropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    // The state machine is not owned and may be null.
    ColourReplacePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, StateMachine *machine,
                                  QWidget *parent = nullptr);
    ~ColourReplacePropertiesWidget() override;

    // The column's factory for the panel, with the application's interface state machine.
    static PropertyEditorsWidget::EditorFactory editorFactory(StateMachine *machine);

    void retranslate() override;
    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;

    const Ui::ColourReplacePropertiesWidget &form() const { return m_ui; }
    // The picker opened from the source (target) colour button, while it is open.
    const PopoverHandle &sourcePicker() const { return m_sourcePicker; }
    const PopoverHandle &targetPicker() const { return m_targetPicker; }

public slots:
    void viewMatteChanged(int state);
    void setSourceColour(QRgba64 colour);
    void setTargetColour(QRgba64 colour);
    void methodChanged(int index);
    void hueEnabledChanged(int state);
    void saturationEnabledChanged(int state);
    void brightnessEnabledChanged(int state);
    void colourToleranceChanged(int value);
    void brightnessToleranceChanged(int value);
    void softnessChanged(int value);
    void strengthChanged(int value);

protected:
    void hideEvent(QHideEvent *event) override;
    void updatePropertyValue(int property, const QVariant &value) override;

private:
    void openSourcePicker();
    void openTargetPicker();
    // Opens the shared picker below the button; every colour picked goes to send.
    PopoverHandle openPicker(ColourButton *button, void (ColourReplacePropertiesWidget::*send)(QRgba64));
    void showColour(ColourButton *button, const PopoverHandle &picker, const QVariant &value);
    void sendSwitch(int property, int state);

    Ui::ColourReplacePropertiesWidget m_ui;
    QPointer<StateMachine> m_machine;
    PopoverHandle m_sourcePicker;
    PopoverHandle m_targetPicker;
    // While a colour from the model goes into an open picker, whose change callback then runs.
    bool m_showingColour = false;
};
