#pragma once
// The strip of buttons in the task area while the calibration mode is on: whether the wall shows
// the target being edited (off, momentary, sticky), the overbright and out-of-gamut highlights,
// the solid test colours and the return to video. Every button carries an action of the
// calibration tool, so the buttons and every other place that shows these actions stay in step.
// The highlight group is locked by a stacking overlay that follows the global colour model; the
// test-colour and video groups by overlays that follow the test pattern model. The controls sit
// at the bottom right of the area. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class PlatformConfiguration;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class SegmentedControl;
class StackingOverlayWidget;
class VortanToolButton;

namespace Ui {
// The form of the calibration task strip.
struct SpectrelTaskWidget
{
    QGridLayout *spectrelTaskLayout = nullptr;
    QFrame *line = nullptr;
    QFrame *line_2 = nullptr;
    QFrame *line_3 = nullptr;
    QLabel *showTagetLabel = nullptr;
    SegmentedControl *showTargetEdit = nullptr;
    QWidget *colourZebraControlsWidget = nullptr;
    QHBoxLayout *colourZebraControlsLayout = nullptr;
    VortanToolButton *overbrightButton = nullptr;
    VortanToolButton *outOfGamutButton = nullptr;
    QWidget *testPatternControlsWidget = nullptr;
    QHBoxLayout *testPatternControlsLayout = nullptr;
    QToolButton *whiteButton = nullptr;
    QToolButton *redButton = nullptr;
    QToolButton *greenButton = nullptr;
    QToolButton *blueButton = nullptr;
    QToolButton *cyanButton = nullptr;
    QToolButton *magentaButton = nullptr;
    QToolButton *yellowButton = nullptr;
    QWidget *videoControlsWidget = nullptr;
    QHBoxLayout *videoControlsLayout = nullptr;
    QToolButton *videoButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class SpectrelTaskWidget : public TranslatableWidget<QWidget, Ui::SpectrelTaskWidget>
{
public:
    explicit SpectrelTaskWidget(QWidget *parent = nullptr);
    ~SpectrelTaskWidget() override;

    // Binds the highlight overlay to the global colour model and the test-colour and video
    // overlays to the test pattern model; none (or a model not registered) leaves them unbound.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    StackingOverlayWidget *colourHighlightOverlay() const;
    StackingOverlayWidget *testColourOverlay() const;
    StackingOverlayWidget *videoOverlay() const;

private:
    // Each overlay deletes itself later when its group widget goes.
    QPointer<StackingOverlayWidget> m_colourHighlightOverlay;
    QPointer<StackingOverlayWidget> m_testColourOverlay;
    QPointer<StackingOverlayWidget> m_videoOverlay;
};
