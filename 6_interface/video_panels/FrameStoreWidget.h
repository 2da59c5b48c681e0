#pragma once
// The "Frame Store" page of the test pattern panel, over the frame property model: the stored
// frames as thumbnail buttons (the frame store's list), the store's three actions (Export All,
// Browse..., Video Snapshot) and the properties of the selected frame: name, resolution, export
// and removal, scaling mode, alpha, HDR format, PQ MaxCLL override, colour space, native colour
// space and user number (picked from a grid in a popover).
//
// A click on a frame selects it (property 3); a double click makes it the test pattern's frame
// (2), or, when it is already, switches the test pattern output (1); while actions are not
// allowed a double click changes nothing and emits disabledActionAttempt. Values come from the
// model with the editors' signals blocked. Text and number edits are written when editing
// finishes, only when they changed. Binding the model reads nothing: the host calls
// refreshAllProperties. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include "property_models/PropertyValues.h"
#include "vortan_widgets/PopoverHandle.h"

#include <QPointer>

#include <memory>
#include <optional>

class FrameStoreArrayWidget;
class FrameUserNumberArrayWidget;
class PlatformConfiguration;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class SegmentedControl;
class VortanToolButton;

class FrameStoreWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Property {
        VariantProperty = 0,
        TestPatternEnabledProperty = 1,
        TestPatternFrameProperty = 2,
        SelectedFrameProperty = 3,
        NameProperty = 5,
        ResolutionProperty = 6,
        DeepColourProperty = 7,
        FormatProperty = 8,
        ScalingModeProperty = 9,
        AlphaEnabledProperty = 10,
        PqOverrideProperty = 11,
        PqMaxCllProperty = 12,
        ColourSpaceProperty = 13,
        NativeColourSpaceProperty = 14,
        UserNumberProperty = 15,
    };
    // The name flag of a generated name: shown as the placeholder of an empty edit.
    static constexpr int GeneratedNameFlag = 0x100;

    explicit FrameStoreWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~FrameStoreWidget() override;

    // Binds the model and takes its export (0) and remove (1) actions for the two buttons.
    void setFramePropertyModel(AbstractPropertyModel *model);
    // Nothing without a model; otherwise the shown values and flags are read again.
    void refreshAllProperties();
    void setActionsAllowed(bool allowed) { m_actionsAllowed = allowed; }
    bool actionsAllowed() const { return m_actionsAllowed; }

    FrameStoreArrayWidget *frameArray() const { return m_frameArray; }
    QScrollArea *frameScrollArea() const { return m_scrollArea; }
    VortanToolButton *exportAllButton() const { return m_exportAllButton; }
    VortanToolButton *browseButton() const { return m_browseButton; }
    VortanToolButton *videoSnapshotButton() const { return m_videoSnapshotButton; }
    QWidget *propertyArea() const { return m_propertyArea; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLabel *resolutionLabel() const { return m_resolutionLabel; }
    QLabel *resolutionValueLabel() const { return m_resolutionValue; }
    VortanToolButton *exportButton() const { return m_exportButton; }
    VortanToolButton *removeButton() const { return m_removeButton; }
    QLabel *scalingLabel() const { return m_scalingLabel; }
    SegmentedControl *scalingControl() const { return m_scalingControl; }
    QLabel *alphaLabel() const { return m_alphaLabel; }
    SegmentedControl *alphaControl() const { return m_alphaControl; }
    QLabel *formatLabel() const { return m_formatLabel; }
    SegmentedControl *formatControl() const { return m_formatControl; }
    QLabel *pqOverrideLabel() const { return m_pqOverrideLabel; }
    QCheckBox *pqOverrideCheckBox() const { return m_pqOverrideCheckBox; }
    QSpinBox *maxCllSpinBox() const { return m_maxCllSpinBox; }
    QLabel *colourSpaceLabel() const { return m_colourSpaceLabel; }
    SegmentedControl *colourSpaceControl() const { return m_colourSpaceControl; }
    QCheckBox *nativeColourSpaceCheckBox() const { return m_nativeCheckBox; }
    QLabel *userNumberLabel() const { return m_userNumberLabel; }
    QToolButton *userNumberButton() const { return m_userNumberButton; }
    FrameUserNumberArrayWidget *userNumberGrid() const { return m_userNumberGrid; }
    const PopoverHandle &userNumberPopover() const { return m_popover; }

    // "%1 x %2" with the width and the height.
    static QString resolutionText(const QSize &size);

    void selectFrame(FrameId id);
    void toggleFrame(FrameId id);
    void writeName();
    void writeUserNumber(uint number);
    void showUserNumberPicker();

signals:
    void disabledActionAttempt();

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void retranslate() override;

private:
    void addHdrFormatItem(int format);
    void updateAlphaFormatTexts(bool deepColour);
    void updateFormatToolTip(bool enabled);
    void showName(const QString &name, AbstractPropertyModel::Flags flags);
    void showUserNumber();
    void writeSegment(int property, SegmentedControl *control, int index);

    std::shared_ptr<PlatformConfiguration> m_configuration;
    FrameStoreArrayWidget *m_frameArray;
    QScrollArea *m_scrollArea;
    VortanToolButton *m_exportAllButton;
    VortanToolButton *m_browseButton;
    VortanToolButton *m_videoSnapshotButton;
    QWidget *m_propertyArea;
    QGridLayout *m_grid;
    QLabel *m_nameLabel;
    QLineEdit *m_nameEdit;
    QLabel *m_resolutionLabel;
    QLabel *m_resolutionValue;
    VortanToolButton *m_exportButton;
    VortanToolButton *m_removeButton;
    QLabel *m_scalingLabel;
    SegmentedControl *m_scalingControl;
    QLabel *m_alphaLabel;
    SegmentedControl *m_alphaControl;
    QLabel *m_formatLabel;
    SegmentedControl *m_formatControl;
    QLabel *m_pqOverrideLabel;
    QCheckBox *m_pqOverrideCheckBox;
    QSpinBox *m_maxCllSpinBox;
    QLabel *m_colourSpaceLabel;
    SegmentedControl *m_colourSpaceControl;
    QCheckBox *m_nativeCheckBox;
    QLabel *m_userNumberLabel;
    QToolButton *m_userNumberButton;
    FrameUserNumberArrayWidget *m_userNumberGrid = nullptr;
    PopoverHandle m_popover;
    bool m_actionsAllowed = true;
};
