/*
 * Stacks the colour, Veridel, gain and Mirel sections in one column, with a Spectrel section where
 * the platform has that feature. The first three are panels of their own that setModel gives the
 * same model, while the Mirel and Spectrel controls work through actions fetched from their tool
 * classes. The panel also keeps the sections' columns in line after each change of language, and
 * createOverlays and setContentEnabled cover and disable matching sets of controls.
 */
#include "property_widgets/GlobalColourPropertiesWidget.h"

#include "property_widgets/AnchoredStackingOverlay.h"
#include "property_widgets/ColourGainPropertiesWidget.h"
#include "property_widgets/ColourLuminancePropertiesWidget.h"
#include "property_widgets/ColourPropertiesWidget.h"
#include "property_widgets/DiagonallyAnchoredStackingOverlay.h"
#include "property_widgets/MirelToolActions.h"
#include "property_widgets/VeridelControlWidget.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/style/ZentavoStyle.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/tools/SpectrelTool.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Has no parent yet; the layout it is added to hands it to the content widget, which then owns it.
QFrame *globalColourSeparator()
{
    return new StyledFrame(QFrame::HLine);
}

QLabel *globalColourTitle(QWidget *parent)
{
    auto *title = new QLabel(parent);
    title->setProperty("label_style", 1);
    return title;
}

// The button shows and triggers its default action, so it needs no connection or text of its own
// here.
VortanToolButton *globalColourToolButton(QWidget *parent, QAction *action, const char *name)
{
    auto *button = new VortanToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    const int side = int(dpiScaled(32));
    button->setIconSize(QSize(side, side));
    return button;
}

ActionCheckBox *globalColourActionBox(QWidget *parent, QAction *action, const char *name)
{
    auto *box = new ActionCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setShowActionText(true);
    box->setAction(action);
    return box;
}

} // namespace

// The sections are built first, then set as the content, and only then are the model and the
// titles applied, since both steps use the section pointers.
GlobalColourPropertiesWidget::GlobalColourPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                           QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    m_colour = new ColourPropertiesWidget;
    m_colour->setObjectName(QStringLiteral("colourSection"));
    layout->addWidget(m_colour);
    layout->addWidget(globalColourSeparator());
    m_veridel = new VeridelControlWidget;
    m_veridel->setObjectName(QStringLiteral("veridelSection"));
    layout->addWidget(m_veridel);
    layout->addWidget(globalColourSeparator());
    m_gain = new ColourGainPropertiesWidget;
    m_gain->setObjectName(QStringLiteral("gainSection"));
    layout->addWidget(m_gain);
    // Kept in a member because createOverlays anchors the first overlay to it.
    m_gainSeparator = globalColourSeparator();
    layout->addWidget(m_gainSeparator);

    auto *mirel = new QWidget;
    mirel->setObjectName(QStringLiteral("mirelSection"));
    auto *mirelGrid = new QGridLayout(mirel);
    mirelGrid->setContentsMargins(0, 0, 0, 0);
    m_mirelTitle = globalColourTitle(mirel);
    mirelGrid->addWidget(m_mirelTitle, 0, 0, 1, 3);
    m_seamBrightnessEdit =
        globalColourActionBox(mirel, MirelToolActions::seamBrightnessCorrectionAction(), "seamBrightnessEdit");
    mirelGrid->addWidget(m_seamBrightnessEdit, 1, 0);
    m_moduleColourEdit =
        globalColourActionBox(mirel, MirelToolActions::moduleColourCorrectionAction(), "moduleColourEdit");
    mirelGrid->addWidget(m_moduleColourEdit, 2, 0);
    m_mirelModeButton = globalColourToolButton(mirel, MirelToolActions::modeAction(), "mirelModeButton");
    // The mode button spans rows 1 and 2, beside both check boxes. Column 0 takes the spare width
    // and so pushes it to the right.
    mirelGrid->addWidget(m_mirelModeButton, 1, 2, 2, 1);
    mirelGrid->setColumnStretch(0, 1);
    layout->addWidget(mirel);

    // No configuration, no definition and a missing feature bit all lead to the same result: the
    // section is not built, and later methods test its pointers before use.
    const bool spectrel =
        configuration && configuration->definition() && (configuration->definition()->features & SpectrelFeature) != 0;
    if (spectrel) {
        layout->addWidget(globalColourSeparator());
        m_spectrelSection = new QWidget;
        m_spectrelSection->setObjectName(QStringLiteral("spectrelSection"));
        auto *spectrelGrid = new QGridLayout(m_spectrelSection);
        spectrelGrid->setContentsMargins(0, 0, 0, 0);
        m_spectrelTitle = globalColourTitle(m_spectrelSection);
        spectrelGrid->addWidget(m_spectrelTitle, 0, 0, 1, 4);
        m_overbrightButton =
            globalColourToolButton(m_spectrelSection, SpectrelTool::overbrightAction(), "overbrightButton");
        spectrelGrid->addWidget(m_overbrightButton, 1, 0);
        m_outOfGamutButton =
            globalColourToolButton(m_spectrelSection, SpectrelTool::outOfGamutAction(), "outOfGamutButton");
        spectrelGrid->addWidget(m_outOfGamutButton, 1, 1);
        m_spectrelModeButton =
            globalColourToolButton(m_spectrelSection, SpectrelTool::spectrelAction(), "spectrelModeButton");
        spectrelGrid->addWidget(m_spectrelModeButton, 1, 3);
        spectrelGrid->setColumnStretch(0, 2);
        layout->addWidget(m_spectrelSection);
    }
    // Takes the height left over, so the sections stay together at the top.
    layout->addStretch(1);
    setContentWidget(content);

    // Passes the model on to the three section panels without a null check, so they must exist by
    // now.
    setModel(configuration ? configuration->propertyModel(PropertyIds::GlobalColour) : nullptr);
    retranslate();
}

// Swaps the panel's model and the action 0 that belongs to it. The order matters: propertyAction
// answers for the current model, so the old action must be removed before the base switches and
// the new one added after, or the old action would stay on the panel.
void GlobalColourPropertiesWidget::setModel(AbstractPropertyModel *model)
{
    if (QAction *reset = propertyAction(0))
        removeAction(reset);
    StackingPropertiesWidgetContainer::setModel(model);
    m_colour->setModel(model);
    m_veridel->setModel(model);
    m_gain->setModel(model);
    if (QAction *reset = propertyAction(0))
        addAction(reset);
}

// Only the section titles are set here. The columns are aligned again because label widths change
// with the language.
void GlobalColourPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    // Called by the base's constructor chain before the content exists.
    if (!m_mirelTitle)
        return;
    m_mirelTitle->setText(QCoreApplication::translate("GlobalColourPropertiesWidget", "Mirel"));
    if (m_spectrelTitle)
        m_spectrelTitle->setText(QCoreApplication::translate("GlobalColourPropertiesWidget", "Spectrel"));
    // After the pending layout work, so that the grids' cells have their widths.
    QMetaObject::invokeMethod(this, "alignSections", Qt::QueuedConnection);
}

// Gives the separate grids common column widths, so that they read as one table. It is started by
// name through invokeMethod, so after a rename the code would still compile but the call would
// fail at run time.
void GlobalColourPropertiesWidget::alignSections()
{
    // Brings the layout up to date first, as the alignment relies on current cell widths.
    if (QWidget *content = contentWidget(); content && content->layout())
        content->layout()->activate();
    // The luminance widget is reached through the colour section but has a grid of its own, so it
    // is listed beside it.
    const std::vector<QWidget *> grids{m_colour, m_colour->luminanceWidget(), m_veridel, m_gain};
    alignGridLabelColumn(grids, 0);
    alignGridColumnWidth(grids, 2);
}

// The Mirel and Spectrel mode buttons are left out on purpose of the list and stay usable while
// the rest is disabled.
void GlobalColourPropertiesWidget::setContentEnabled(bool enabled)
{
    // The Veridel section edits the same stack group as the colour and gain sections, so it is
    // disabled with them: an overlay alone stops the mouse but not the keyboard.
    for (QWidget *part : std::initializer_list<QWidget *>{m_colour, m_veridel, m_gain, m_seamBrightnessEdit,
                                                          m_moduleColourEdit, m_overbrightButton, m_outOfGamutButton}) {
        // The two Spectrel buttons are null on a platform without that feature.
        if (part)
            part->setEnabled(enabled);
    }
}

// Makes one overlay for the sections above the Mirel part, one for the two Mirel check boxes and,
// where present, one for the two Spectrel buttons. These are the controls that setContentEnabled
// disables, so a control added to one method belongs in the other too. The overlays are children
// of the content, and without content the list is empty.
QList<StackingOverlayWidget *> GlobalColourPropertiesWidget::createOverlays()
{
    QWidget *content = contentWidget();
    if (!content)
        return {};
    QList<StackingOverlayWidget *> made;
    auto *sections = new AnchoredStackingOverlay(content);
    sections->setWatchedWidget(false, m_gainSeparator, true);
    sections->setContentsMargins(1, 0, 1, 0);
    made.append(sections);
    auto *mirel = new DiagonallyAnchoredStackingOverlay(content);
    mirel->setWatchedWidget(true, m_seamBrightnessEdit, false);
    mirel->setWatchedWidget(false, m_moduleColourEdit, false);
    made.append(mirel);
    // One test is enough for both buttons, as the constructor makes them together.
    if (m_overbrightButton) {
        auto *spectrel = new DiagonallyAnchoredStackingOverlay(content);
        spectrel->setWatchedWidget(true, m_overbrightButton, false);
        spectrel->setWatchedWidget(false, m_outOfGamutButton, false);
        made.append(spectrel);
    }
    return made;
}
