#pragma once
// The property panel of the Mirel mode, over property model 21 of the platform configuration
// (the live-control proxy of the system colour properties): the system brightness, the seam and
// module correction switches, a page of seam or master adjustment controls chosen by the kind of
// items selected and the switches, a colour page for the colour the panels show (tinted in it),
// the seam switch key hint, the reset of the selected modules (after a Yes) and the hide and fine
// switches. The switches and the reset act through the mode's actions (MirelAdjustmentLink); the
// panel only mirrors them. While the unit follows its stack leader the brightness and the two
// correction switches are disabled under overlays. Main thread only.

#include "property_widgets/StackingPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

class ActionCheckBox;
class ColourLuminancePropertiesWidget;
class MirelModeAdjustmentControl;
class PlatformConfiguration;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StackingOverlayWidget;

namespace Ui {
// The form of the Mirel adjustment panel.
struct MirelModeAdjustmentWidget
{
    QVBoxLayout *mirelModeAdjustmentLayout = nullptr;
    ColourLuminancePropertiesWidget *luminanceWidget = nullptr;
    QFrame *luminanceDivider = nullptr;
    QWidget *enableControlsWidget = nullptr;
    QVBoxLayout *enableControlsLayout = nullptr;
    ActionCheckBox *enableSeamBrightnessEdit = nullptr;
    ActionCheckBox *enableModuleCMSEdit = nullptr;
    QFrame *enableControlsDivider = nullptr;
    QStackedWidget *mainStack = nullptr;
    QWidget *masterControlsPage = nullptr;
    QGridLayout *masterControlsLayout = nullptr;
    QLabel *masterColourControlsLabel = nullptr;
    MirelModeAdjustmentControl *masterLuminanceEdit = nullptr;
    MirelModeAdjustmentControl *masterRedEdit = nullptr;
    MirelModeAdjustmentControl *masterGreenEdit = nullptr;
    MirelModeAdjustmentControl *masterBlueEdit = nullptr;
    QWidget *seamLuminancePage = nullptr;
    QGridLayout *seamLuminanceLayout = nullptr;
    QLabel *seamAdjustmentLabel = nullptr;
    MirelModeAdjustmentControl *seamLuminanceEdit = nullptr;
    MirelModeAdjustmentControl *seamStartLuminanceEdit = nullptr;
    MirelModeAdjustmentControl *seamEndLuminanceEdit = nullptr;
    QWidget *disabledMainPage = nullptr;
    QHBoxLayout *disabledMainLayout = nullptr;
    QLabel *disabledMainAdjustmentLabel = nullptr;
    QStackedWidget *colourStack = nullptr;
    QWidget *hueSatLumPage = nullptr;
    QGridLayout *hueSatLumLayout = nullptr;
    QLabel *colourLabel = nullptr;
    MirelModeAdjustmentControl *hueEdit = nullptr;
    MirelModeAdjustmentControl *saturationEdit = nullptr;
    MirelModeAdjustmentControl *luminanceEdit = nullptr;
    QWidget *lumGainsPage = nullptr;
    QGridLayout *lumGainsLayout = nullptr;
    QLabel *whiteAdjustmentsLabel = nullptr;
    MirelModeAdjustmentControl *whiteLuminanceEdit = nullptr;
    MirelModeAdjustmentControl *redEdit = nullptr;
    MirelModeAdjustmentControl *greenEdit = nullptr;
    MirelModeAdjustmentControl *blueEdit = nullptr;
    QWidget *disabledColourPage = nullptr;
    QHBoxLayout *disabledColourLayout = nullptr;
    QLabel *disabledColourAdjustmentLabel = nullptr;
    QLabel *seamSwitchKeyLabel = nullptr;
    QToolButton *resetModulesButton = nullptr;
    ActionCheckBox *hideAdjustmentsEdit = nullptr;
    ActionCheckBox *mirelFineControlsEdit = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class MirelModeAdjustmentWidget : public TranslatableWidget<StackingPropertyWidget, Ui::MirelModeAdjustmentWidget>
{
    Q_OBJECT

public:
    explicit MirelModeAdjustmentWidget(QWidget *parent = nullptr);
    ~MirelModeAdjustmentWidget() override;

    // Binds property model 21 of the configuration; an empty one keeps the model bound.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);
    // The panel's own binding first, then the brightness control's and the overlays'.
    void setModel(AbstractPropertyModel *model) override;
    void retranslate() override;
    // 0 seams, 1 modules (also for panels).
    void setEditMode(int mode);
    int editMode() const { return m_editMode; }
    int shownColour() const { return m_shownColour; }
    bool showsSeamSwitchHint() const { return m_showSeamSwitchHint; }
    // Asks "Reset Selected Modules?"; only Yes triggers the reset of the selected modules.
    void confirmResetModules();

    StackingOverlayWidget *luminanceOverlay() const;
    StackingOverlayWidget *enableControlsOverlay() const;
    // The window tint of a shown colour; invalid outside 0 to 6.
    static QColor colourTint(int colour);

private:
    StackingOverlayWidget *makeOverlay(QWidget *target);
    // Binds the switches, the stack updates and the selection actions to the link's actions,
    // dropping the bindings to the former ones.
    void bindActions();
    void applyEditMode();
    void applyShownColour();
    void updateStacks();
    void updateColourStack();
    void updateColourTitle();
    void updateDisabledMainText();
    void updateSeamSwitchHint();
    QWidget *colourPage() const;

    int m_shownColour = 0;
    int m_editMode = 0;
    QPointer<StackingOverlayWidget> m_luminanceOverlay;
    QPointer<StackingOverlayWidget> m_enableControlsOverlay;
    bool m_showSeamSwitchHint = false;
    std::vector<QMetaObject::Connection> m_actionConnections;
};
