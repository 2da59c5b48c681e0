#pragma once
// The hidden tracking marker settings over a hidden-marker property model: the marker mode
// (StarTracker, RedSpy or a custom image), the output frames that carry the markers, the gains
// and the per-tracker controls. The same panel serves the global model (in the camera panel) and
// the per-group override model (in the group override panel); the model decides where an edit
// goes. The mode shows only its own rows, and None only the mode row.
//
// Two flags of the host decide what stays editable: locked (the settings are locked) and
// container disabled (the host follows a stack leader). Neither set is "free"; only the
// "Enabled" check box stays usable while locked. The picker shows at most 256 buttons, fewer when
// the platform's largest multiplier is lower. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QMetaObject>

#include <array>
#include <map>
#include <memory>
#include <vector>

class AnchoredStackingOverlay;
class OutputFramePickerWidget;
class PlatformDefinition;
class QAbstractSpinBox;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class SegmentedControl;

class HiddenMarkerPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit HiddenMarkerPropertiesWidget(QWidget *parent = nullptr);
    ~HiddenMarkerPropertiesWidget() override;

    // Bounds the number of frame buttons; none means 256.
    void setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition);

    // The natural width of the label column of both grids, plus 1; the column's labels are
    // measured, hidden rows included, so the width does not jump with the mode.
    int labelColumnWidth() const;
    void setLabelColumnWidth(int width);

    void setLocked(bool locked);
    void setContainerDisabled(bool disabled);
    bool isLocked() const { return m_locked; }
    bool isContainerDisabled() const { return m_containerDisabled; }

    // An overlay over target from this panel's top to the StarTracker "Marker Gain" row; the
    // caller owns it.
    AnchoredStackingOverlay *createOverlay(QWidget *target) const;

    SegmentedControl *modeControl() const { return m_modeControl; }
    SegmentedControl *scalingControl() const { return m_scalingControl; }
    OutputFramePickerWidget *outputFramePicker() const { return m_outputFrames; }
    QLabel *frameCountLabel() const { return m_frameCountLabel; }
    QLabel *starTrackerGainLabel() const { return m_starGainLabel; }
    QWidget *customSection() const { return m_customSection; }
    QLineEdit *fileEdit() const { return m_fileEdit; }
    QToolButton *browseButton() const { return m_browseButton; }
    QToolButton *clearButton() const { return m_clearButton; }
    QGridLayout *gridLayout() const { return m_grid; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    struct StarTrackerControls
    {
        QCheckBox *enabled = nullptr;
        QDoubleSpinBox *distance = nullptr;
        QSpinBox *size = nullptr;
        QSpinBox *gain = nullptr;
        QSpinBox *seed = nullptr;
    };

    void createWidgets();
    void layoutWidgets();
    void connectEdits();
    void applyModeVisibility(int mode, bool withEnabledRow);
    void setStarTrackerColourEnabled(int colour, bool on);
    void setRedSpyEnabled(bool on);
    void updateEnabledState();
    void updateFileControls();
    void updateFrameCountText();
    bool isFree() const { return !m_locked && !m_containerDisabled; }
    std::vector<QLabel *> labelColumn() const;

    std::shared_ptr<const PlatformDefinition> m_platform;

    QLabel *m_modeLabel;
    SegmentedControl *m_modeControl;
    QLabel *m_enabledLabel;
    QCheckBox *m_enabledEdit;
    QWidget *m_customSection;
    QLabel *m_fileLabel;
    QLineEdit *m_fileEdit;
    QToolButton *m_browseButton;
    QToolButton *m_clearButton;
    QLabel *m_scalingLabel;
    SegmentedControl *m_scalingControl;
    QWidget *m_spacer;
    QLabel *m_frameCountLabel;
    OutputFramePickerWidget *m_outputFrames;
    QLabel *m_backgroundGainLabel;
    QSpinBox *m_backgroundGain;
    QLabel *m_blackoutLabel;
    QCheckBox *m_blackoutEdit;
    QLabel *m_closedShutterLabel;
    QCheckBox *m_closedShutterEdit;
    QLabel *m_starDistanceLabel;
    QLabel *m_starSizeLabel;
    QLabel *m_starGainLabel;
    QLabel *m_starSeedLabel;
    QLabel *m_customGainLabel;
    QLabel *m_redSpyDistanceLabel;
    QLabel *m_redSpySizeLabel;
    QLabel *m_redSpyGainLabel;
    QLabel *m_redSpySeedLabel;
    std::array<StarTrackerControls, 3> m_starTracker;
    std::array<QLabel *, 3> m_customColourLabels{};
    std::array<QSpinBox *, 3> m_customGain{};
    QDoubleSpinBox *m_redSpyDistance = nullptr;
    QSpinBox *m_redSpySize = nullptr;
    QSpinBox *m_redSpyGain = nullptr;
    QSpinBox *m_redSpySeed = nullptr;
    QGridLayout *m_grid = nullptr;
    QGridLayout *m_customGrid = nullptr;

    // The editors of the plain number and check box properties, by property.
    std::map<int, QAbstractSpinBox *> m_spinBoxes;
    std::map<int, QCheckBox *> m_checkBoxes;

    bool m_locked = false;
    bool m_containerDisabled = false;
    bool m_closedShutterAllowed = false;
    // The model's actions drive their buttons' enabled state; the panel's rule is applied after.
    QMetaObject::Connection m_browseActionConnection;
    QMetaObject::Connection m_clearActionConnection;
};
