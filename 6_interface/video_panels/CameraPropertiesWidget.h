#pragma once
// The camera panel (editor id 31, titled "Camera"): everything that ties the output to cameras,
// as five sections under bold titles and separator lines: genlock, frame rate multiplication and
// frame remapping, shutter synchronisation (all over the output property model, 22) and hidden
// markers (over the global hidden-marker model, 28). The panel arranges and binds the sections,
// shows or hides the genlock rows from the flags of properties 12 and 17, puts the output model's
// camera reset action into the title bar (moved, never doubled, when another model is bound) and
// its frame remapping reset and hidden-marker lock actions beside their section titles, locks the
// hidden-marker section while property 54 is true, lines up the label columns of all sections
// after every retranslation, and while the unit follows a stack leader disables the sections
// under two overlays (the hidden-marker lock stays usable between them). Main thread.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class FrameRemappingPropertiesWidget;
class FrmPropertiesWidget;
class GenlockPropertiesWidget;
class HiddenMarkerPropertiesWidget;
class PlatformConfiguration;
class QLabel;
class QToolButton;
class QuentWidget;
class StyledFrame;
class VortanToolButton;

class CameraPropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    enum Property { GenlockSourceProperty = 12, PhaseOffsetProperty = 17, HiddenMarkerLockProperty = 54 };
    enum Action { HiddenMarkerLockAction = 1, ResetCameraAction = 3, ResetFrameRemappingAction = 4 };

    explicit CameraPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                    QWidget *parent = nullptr);
    ~CameraPropertiesWidget() override;

    void setModel(AbstractPropertyModel *model) override;
    void retranslate() override;
    QString title() const override;
    void refreshProperties() override;

    // Lines up column 0 of every section at the widest label.
    void alignLabelColumns();

    GenlockPropertiesWidget *genlockSection() const { return m_genlock; }
    FrmPropertiesWidget *frameRateMultiplicationSection() const { return m_frm; }
    FrameRemappingPropertiesWidget *frameRemappingSection() const { return m_frameRemapping; }
    QuentWidget *shutterSection() const { return m_quent; }
    HiddenMarkerPropertiesWidget *hiddenMarkerSection() const { return m_hiddenMarkers; }
    VortanToolButton *frameRemappingResetButton() const { return m_frameRemappingReset; }
    QToolButton *hiddenMarkerLockButton() const { return m_hiddenMarkerLock; }
    QLabel *sectionTitle(int section) const { return m_titles[section]; }
    StyledFrame *hiddenMarkerSeparator() const { return m_hiddenMarkerSeparator; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void setContentEnabled(bool enabled) override;
    QList<StackingOverlayWidget *> createOverlays() override;

private:
    GenlockPropertiesWidget *m_genlock;
    FrmPropertiesWidget *m_frm;
    FrameRemappingPropertiesWidget *m_frameRemapping;
    QuentWidget *m_quent;
    HiddenMarkerPropertiesWidget *m_hiddenMarkers;
    VortanToolButton *m_frameRemappingReset;
    QToolButton *m_hiddenMarkerLock;
    QLabel *m_titles[5];
    StyledFrame *m_hiddenMarkerSeparator = nullptr;
};
