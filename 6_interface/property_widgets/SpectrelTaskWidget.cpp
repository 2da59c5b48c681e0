/*
 * Builds the task strip as a grid of three button groups between vertical lines and ties the
 * groups to the calibration tool and the platform configuration. The form code creates and places
 * the widgets, and the constructor then gives the buttons their actions and lays a stacking
 * overlay on each group, so the form has to be set up before the constructor body runs. Later,
 * setPlatformConfiguration hands each overlay the model it follows, and can be called again to
 * switch or unbind.
 */
#include "property_widgets/SpectrelTaskWidget.h"

#include "property_widgets/StackingOverlayWidget.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/tools/SpectrelTool.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QFrame *taskStripLine(QWidget *form, const char *name)
{
    auto *line = new QFrame(form);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Hands back two things: the group as the result and its new layout through the reference. Passing
// the group to the layout's constructor also installs it as the group's own layout, which
// taskStripOverlay relies on when it calls group->layout().
QWidget *taskStripGroup(QWidget *form, const char *name, const char *layoutName, QHBoxLayout *&layout)
{
    auto *group = new QWidget(form);
    group->setObjectName(QLatin1String(name));
    layout = new QHBoxLayout(group);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    return group;
}

// A template so that both button classes share one path while the caller keeps the concrete
// pointer type. Buttons stand from left to right in the order of the calls.
template<class Button> Button *taskStripButton(QWidget *group, QHBoxLayout *layout, const char *name)
{
    auto *button = new Button(group);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

// Needs a group that already has a layout, as taskStripGroup makes it; the layout pointer is used
// unchecked. The overlay becomes a child of the group.
StackingOverlayWidget *taskStripOverlay(QWidget *group)
{
    // The same scaled pixel serves as the gap between buttons and as the overlay's anchor margin.
    // The cast drops any fraction, so a scaled value of 1.5 gives 1.
    const int spacing = int(dpiScaled(1));
    group->layout()->setContentsMargins(0, 0, 0, 0);
    group->layout()->setSpacing(spacing);
    auto *overlay = new StackingOverlayWidget(group);
    overlay->setEdgeValues(dpiScaled(4));
    overlay->setAnchorMargins(QMargins(spacing, spacing, spacing, spacing));
    overlay->setOverlayActive(true);
    return overlay;
}

// No configuration gives a null model, which the caller passes on to unbind the overlay.
AbstractPropertyModel *taskStripModel(const std::shared_ptr<PlatformConfiguration> &configuration, int id)
{
    return configuration ? configuration->propertyModel(id) : nullptr;
}

} // namespace

// The content takes rows 1 to 4 and columns 1 to 6: lines in the odd columns, groups in the even
// ones. Row 0 and column 0 stay empty because the constructor gives them the stretch.
void Ui::SpectrelTaskWidget::setupUi(QWidget *form)
{
    // A name the form already has is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("SpectrelTaskWidget"));
    spectrelTaskLayout = new QGridLayout(form);
    spectrelTaskLayout->setObjectName(QStringLiteral("spectrelTaskLayout"));
    spectrelTaskLayout->setContentsMargins(4, 4, 4, 4);

    line = taskStripLine(form, "line");
    line_2 = taskStripLine(form, "line_2");
    line_3 = taskStripLine(form, "line_3");
    // Each line starts in row 1 and spans four rows, so it runs beside the label, the selector and
    // the buttons down to row 4.
    spectrelTaskLayout->addWidget(line, 1, 1, 4, 1);
    spectrelTaskLayout->addWidget(line_2, 1, 3, 4, 1);
    spectrelTaskLayout->addWidget(line_3, 1, 5, 4, 1);

    showTagetLabel = new QLabel(form);
    showTagetLabel->setObjectName(QStringLiteral("showTagetLabel"));
    spectrelTaskLayout->addWidget(showTagetLabel, 2, 4);
    showTargetEdit = new SegmentedControl(form);
    showTargetEdit->setObjectName(QStringLiteral("showTargetEdit"));
    // The alignment keeps the selector at its own size at the left of the cell; without it the
    // control would be stretched over the column, which the seven colour buttons below make wide.
    spectrelTaskLayout->addWidget(showTargetEdit, 3, 4, Qt::AlignLeft | Qt::AlignVCenter);

    colourZebraControlsWidget =
        taskStripGroup(form, "colourZebraControlsWidget", "colourZebraControlsLayout", colourZebraControlsLayout);
    overbrightButton =
        taskStripButton<VortanToolButton>(colourZebraControlsWidget, colourZebraControlsLayout, "overbrightButton");
    outOfGamutButton =
        taskStripButton<VortanToolButton>(colourZebraControlsWidget, colourZebraControlsLayout, "outOfGamutButton");
    spectrelTaskLayout->addWidget(colourZebraControlsWidget, 4, 2);

    testPatternControlsWidget =
        taskStripGroup(form, "testPatternControlsWidget", "testPatternControlsLayout", testPatternControlsLayout);
    QWidget *patterns = testPatternControlsWidget;
    whiteButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "whiteButton");
    redButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "redButton");
    greenButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "greenButton");
    blueButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "blueButton");
    cyanButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "cyanButton");
    magentaButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "magentaButton");
    yellowButton = taskStripButton<QToolButton>(patterns, testPatternControlsLayout, "yellowButton");
    spectrelTaskLayout->addWidget(testPatternControlsWidget, 4, 4);

    videoControlsWidget = taskStripGroup(form, "videoControlsWidget", "videoControlsLayout", videoControlsLayout);
    videoButton = taskStripButton<QToolButton>(videoControlsWidget, videoControlsLayout, "videoButton");
    spectrelTaskLayout->addWidget(videoControlsWidget, 4, 6);

    // Comes after the widgets are made, since it writes to the label without a check.
    retranslateUi(form);
    // Matches slots to children by object name, so the names must be set by now.
    QMetaObject::connectSlotsByName(form);
}

// Sets just the label; the tool buttons get their texts from their default actions.
void Ui::SpectrelTaskWidget::retranslateUi(QWidget *)
{
    showTagetLabel->setText(QCoreApplication::translate("SpectrelTaskWidget", "Show target colour on edit"));
}

SpectrelTaskWidget::SpectrelTaskWidget(QWidget *parent) : TranslatableWidget(parent)
{
    const int side = int(dpiScaled(32));
    const QSize iconSize(side, side);
    // Used by position: 0 to 6 are white, red, green, blue, cyan, magenta and yellow, and 7 is
    // video. The list needs at least eight entries, and a change of its order in the tool must be
    // repeated in the table below.
    const auto &outputs = SpectrelTool::outputActions();
    const std::pair<QToolButton *, QAction *> buttons[] = {
        {overbrightButton, SpectrelTool::overbrightAction()},
        {outOfGamutButton, SpectrelTool::outOfGamutAction()},
        {whiteButton, outputs[0]},
        {redButton, outputs[1]},
        {greenButton, outputs[2]},
        {blueButton, outputs[3]},
        {cyanButton, outputs[4]},
        {magentaButton, outputs[5]},
        {yellowButton, outputs[6]},
        {videoButton, outputs[7]},
    };
    for (const auto &[button, action] : buttons) {
        // A button without an action stays in the strip, with the same size and style but nothing
        // to trigger.
        if (action)
            button->setDefaultAction(action);
        button->setIconSize(iconSize);
        button->setAutoRaise(true);
    }
    showTargetEdit->addAction(SpectrelTool::targetPatternOffAction());
    showTargetEdit->addAction(SpectrelTool::targetPatternMomentaryAction());
    showTargetEdit->addAction(SpectrelTool::targetPatternStickyAction());

    m_colourHighlightOverlay = taskStripOverlay(colourZebraControlsWidget);
    m_testColourOverlay = taskStripOverlay(testPatternControlsWidget);
    m_videoOverlay = taskStripOverlay(videoControlsWidget);

    // Halves the style's spacing in whole pixels, so 6 becomes 3 and 7 also becomes 3. If the
    // horizontal and vertical spacing differ, Qt reports -1, and -1 / 2 gives 0.
    spectrelTaskLayout->setSpacing(spectrelTaskLayout->spacing() / 2);
    // The empty first column and row take all the spare space, which pushes the controls to the
    // right and to the bottom.
    spectrelTaskLayout->setColumnStretch(0, 1);
    spectrelTaskLayout->setRowStretch(0, 1);
}

// Deletes the overlays at once, while their groups still exist, instead of leaving them to their
// deferred deletion. An overlay that is already gone reads as null, and deleting null does
// nothing.
SpectrelTaskWidget::~SpectrelTaskWidget()
{
    delete m_colourHighlightOverlay;
    delete m_testColourOverlay;
    delete m_videoOverlay;
}

// Null once the overlay has been destroyed, as with the two getters below.
StackingOverlayWidget *SpectrelTaskWidget::colourHighlightOverlay() const
{
    return m_colourHighlightOverlay;
}

StackingOverlayWidget *SpectrelTaskWidget::testColourOverlay() const
{
    return m_testColourOverlay;
}

StackingOverlayWidget *SpectrelTaskWidget::videoOverlay() const
{
    return m_videoOverlay;
}

void SpectrelTaskWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // Test colours and video share one property, so both groups follow the same model through
    // separate overlays.
    const std::pair<StackingOverlayWidget *, int> overlays[] = {
        {m_colourHighlightOverlay, PropertyIds::GlobalColour},
        {m_testColourOverlay, PropertyIds::TestPattern},
        {m_videoOverlay, PropertyIds::TestPattern},
    };
    for (const auto &[overlay, id] : overlays) {
        // An overlay can have gone before the strip, hence the check. A null model is still passed
        // on, so that an earlier binding does not remain.
        if (overlay)
            overlay->setModel(taskStripModel(configuration, id));
    }
}
