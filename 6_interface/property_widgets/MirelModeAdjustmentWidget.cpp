/*
 * Lays out the adjustment panel and keeps its two stacks in step with three inputs: the edit mode
 * (0 for seams, 1 for modules), the checked state of the two correction actions, and the colour
 * shown by the tool. Selection actions set the mode, the link's notices set the colour, and each
 * change ends in the update methods, which work out the visible pages afresh from the stored
 * state. The form has to be built before the types, overlays and actions are attached. When the
 * link's actions are replaced, the panel binds them anew and applies its mode again.
 */
#include "property_widgets/MirelModeAdjustmentWidget.h"

#include "property_widgets/ColourLuminancePropertiesWidget.h"
#include "property_widgets/MirelAdjustmentLink.h"
#include "property_widgets/MirelModeAdjustmentControl.h"
#include "property_widgets/StackingOverlayWidget.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "mirel/MirelInterface.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

using Adjustment = Zentavo::MirelAdjustmentType;

// The platform configuration's number for the model that feeds the luminance section and both
// overlays.
constexpr int mirelSystemColourModel = 21;

QFrame *mirelDivider(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *mirelTitle(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The vertical policy lets a control grow with its page; inside the control the wheel has the only
// stretch, so it takes the extra height.
MirelModeAdjustmentControl *mirelControl(QWidget *parent, const char *name)
{
    auto *control = new MirelModeAdjustmentControl(parent);
    control->setObjectName(QLatin1String(name));
    control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    return control;
}

// Made without text or action: retranslateUi gives the text and bindActions the action.
ActionCheckBox *mirelSwitch(QWidget *parent, const char *name)
{
    auto *box = new ActionCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A centred title over a row of controls on a grid page: the title in titleRow spanning the
// controls, the controls in the row below from firstColumn on. The title.
QLabel *mirelControlRow(QGridLayout *grid, const char *titleName, int titleRow, int firstColumn,
                        std::initializer_list<std::pair<MirelModeAdjustmentControl **, const char *>> controls)
{
    // The grid must already be installed on its page, as mirelGrid does, or there is no parent for
    // the title and controls.
    QWidget *page = grid->parentWidget();
    QLabel *title = mirelTitle(page, titleName);
    grid->addWidget(title, titleRow, firstColumn, 1, int(controls.size()), Qt::AlignCenter);
    int column = firstColumn;
    // Each new control is written back through its pointer into the form's member. With title row
    // 0, first column 1 and four controls, the title spans columns 1 to 4 of row 0 and the
    // controls fill the same columns of row 1.
    for (const auto &[control, name] : controls) {
        *control = mirelControl(page, name);
        grid->addWidget(*control, titleRow + 1, column++);
    }
    return title;
}

// The page starts without a parent and belongs to the stack once added. Its index follows from the
// order of these calls.
QWidget *mirelPage(QStackedWidget *stack, const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    stack->addWidget(page);
    return page;
}

QGridLayout *mirelGrid(QWidget *page, const char *name)
{
    auto *grid = new QGridLayout(page);
    grid->setObjectName(QLatin1String(name));
    return grid;
}

} // namespace

void Ui::MirelModeAdjustmentWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("mirelModeAdjustmentWidget"));
    mirelModeAdjustmentLayout = new QVBoxLayout(form);
    mirelModeAdjustmentLayout->setObjectName(QStringLiteral("mirelModeAdjustmentLayout"));

    luminanceWidget = new ColourLuminancePropertiesWidget(form);
    luminanceWidget->setObjectName(QStringLiteral("luminanceWidget"));
    mirelModeAdjustmentLayout->addWidget(luminanceWidget);
    luminanceDivider = mirelDivider(form, "luminanceDivider");
    mirelModeAdjustmentLayout->addWidget(luminanceDivider);

    enableControlsWidget = new QWidget(form);
    enableControlsWidget->setObjectName(QStringLiteral("enableControlsWidget"));
    enableControlsLayout = new QVBoxLayout(enableControlsWidget);
    enableControlsLayout->setObjectName(QStringLiteral("enableControlsLayout"));
    enableControlsLayout->setContentsMargins(0, 0, 0, 0);
    enableSeamBrightnessEdit = mirelSwitch(enableControlsWidget, "enableSeamBrightnessEdit");
    enableModuleCMSEdit = mirelSwitch(enableControlsWidget, "enableModuleCMSEdit");
    enableControlsLayout->addWidget(enableSeamBrightnessEdit);
    enableControlsLayout->addWidget(enableModuleCMSEdit);
    mirelModeAdjustmentLayout->addWidget(enableControlsWidget);
    enableControlsDivider = mirelDivider(form, "enableControlsDivider");
    mirelModeAdjustmentLayout->addWidget(enableControlsDivider);

    // The pages are added in the order master controls, seam luminance, disabled, which gives them
    // the indexes 0, 1 and 2.
    mainStack = new QStackedWidget(form);
    mainStack->setObjectName(QStringLiteral("mainStack"));
    masterControlsPage = mirelPage(mainStack, "masterControlsPage");
    masterControlsLayout = mirelGrid(masterControlsPage, "masterControlsLayout");
    masterControlsLayout->setContentsMargins(0, 0, 0, 0);
    masterColourControlsLabel = mirelControlRow(masterControlsLayout, "masterColourControlsLabel", 0, 1,
                                                {{&masterLuminanceEdit, "masterLuminanceEdit"},
                                                 {&masterRedEdit, "masterRedEdit"},
                                                 {&masterGreenEdit, "masterGreenEdit"},
                                                 {&masterBlueEdit, "masterBlueEdit"}});

    seamLuminancePage = mirelPage(mainStack, "seamLuminancePage");
    seamLuminanceLayout = mirelGrid(seamLuminancePage, "seamLuminanceLayout");
    seamLuminanceLayout->setContentsMargins(0, 0, 0, 0);
    seamAdjustmentLabel = mirelControlRow(seamLuminanceLayout, "seamAdjustmentLabel", 1, 0,
                                          {{&seamLuminanceEdit, "seamLuminanceEdit"},
                                           {&seamStartLuminanceEdit, "seamStartLuminanceEdit"},
                                           {&seamEndLuminanceEdit, "seamEndLuminanceEdit"}});

    disabledMainPage = mirelPage(mainStack, "disabledMainPage");
    disabledMainLayout = new QHBoxLayout(disabledMainPage);
    disabledMainLayout->setObjectName(QStringLiteral("disabledMainLayout"));
    disabledMainAdjustmentLabel = mirelTitle(disabledMainPage, "disabledMainAdjustmentLabel");
    disabledMainLayout->addWidget(disabledMainAdjustmentLabel, 0, Qt::AlignCenter);
    mirelModeAdjustmentLayout->addWidget(mainStack);

    colourStack = new QStackedWidget(form);
    colourStack->setObjectName(QStringLiteral("colourStack"));
    hueSatLumPage = mirelPage(colourStack, "hueSatLumPage");
    hueSatLumLayout = mirelGrid(hueSatLumPage, "hueSatLumLayout");
    // The default margins are read before they are replaced: top and bottom are kept and the sides
    // become 0. The white gains page below takes the same values, so the rows of both pages start
    // at the same height.
    const QMargins grid = hueSatLumLayout->contentsMargins();
    hueSatLumLayout->setContentsMargins(0, grid.top(), 0, grid.bottom());
    colourLabel = mirelControlRow(
        hueSatLumLayout, "colourLabel", 0, 0,
        {{&hueEdit, "hueEdit"}, {&saturationEdit, "saturationEdit"}, {&luminanceEdit, "luminanceEdit"}});
    // An explicit minimum replaces the one from the control's own layout, so these three can
    // become narrower than their titles ask for.
    for (MirelModeAdjustmentControl *control : {hueEdit, saturationEdit, luminanceEdit})
        control->setMinimumWidth(20);

    lumGainsPage = mirelPage(colourStack, "lumGainsPage");
    lumGainsLayout = mirelGrid(lumGainsPage, "lumGainsLayout");
    lumGainsLayout->setContentsMargins(0, grid.top(), 0, grid.bottom());
    whiteAdjustmentsLabel = mirelControlRow(lumGainsLayout, "whiteAdjustmentsLabel", 0, 1,
                                            {{&whiteLuminanceEdit, "whiteLuminanceEdit"},
                                             {&redEdit, "redEdit"},
                                             {&greenEdit, "greenEdit"},
                                             {&blueEdit, "blueEdit"}});

    disabledColourPage = mirelPage(colourStack, "disabledColourPage");
    disabledColourLayout = new QHBoxLayout(disabledColourPage);
    disabledColourLayout->setObjectName(QStringLiteral("disabledColourLayout"));
    disabledColourAdjustmentLabel = mirelTitle(disabledColourPage, "disabledColourAdjustmentLabel");
    disabledColourLayout->addWidget(disabledColourAdjustmentLabel, 0, Qt::AlignCenter);
    mirelModeAdjustmentLayout->addWidget(colourStack);

    seamSwitchKeyLabel = new QLabel(form);
    seamSwitchKeyLabel->setObjectName(QStringLiteral("seamSwitchKeyLabel"));
    mirelModeAdjustmentLayout->addWidget(seamSwitchKeyLabel);
    resetModulesButton = new QToolButton(form);
    resetModulesButton->setObjectName(QStringLiteral("resetModulesButton"));
    mirelModeAdjustmentLayout->addWidget(resetModulesButton);
    hideAdjustmentsEdit = mirelSwitch(form, "hideAdjustmentsEdit");
    mirelModeAdjustmentLayout->addWidget(hideAdjustmentsEdit);
    mirelFineControlsEdit = mirelSwitch(form, "mirelFineControlsEdit");
    mirelModeAdjustmentLayout->addWidget(mirelFineControlsEdit);
    // Takes the spare height at the bottom, so that hidden sections leave no gaps between the
    // others.
    mirelModeAdjustmentLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Needs all the labels and switches above to exist, as it sets their texts without checking.
    retranslateUi(form);
    // Index 1 is the seam luminance page here and the white gains page in the colour stack. Both
    // are only starting values, since the panel's constructor chooses the pages from its state.
    mainStack->setCurrentIndex(1);
    colourStack->setCurrentIndex(1);
    QMetaObject::connectSlotsByName(form);
}

void Ui::MirelModeAdjustmentWidget::retranslateUi(QWidget *)
{
    // The form is no QObject and has no tr of its own, so the panel's class name is given as the
    // translation context. Texts that depend on the state, such as the colour title and the seam
    // key hint, are left to the panel's retranslate.
    const auto tr = [](const char *text) { return QCoreApplication::translate("MirelModeAdjustmentWidget", text); };
    enableSeamBrightnessEdit->setText(tr("Seams"));
    enableModuleCMSEdit->setText(tr("Modules"));
    masterColourControlsLabel->setText(tr("Master Colour Controls"));
    seamAdjustmentLabel->setText(tr("Seam Adjustment"));
    whiteAdjustmentsLabel->setText(tr("White Adjustments"));
    disabledColourAdjustmentLabel->setText(tr("Enable Module Colour Correction to Make Adjustments"));
    resetModulesButton->setText(tr("Reset All Selected Modules"));
    hideAdjustmentsEdit->setText(tr("Hide Adjustments"));
    mirelFineControlsEdit->setText(tr("Fine Controls"));
}

MirelModeAdjustmentWidget::MirelModeAdjustmentWidget(QWidget *parent) : TranslatableWidget(parent)
{
    luminanceWidget->setOverdriveVisible(false);
    luminanceWidget->setBrightnessLimitVisible(false);
    // A page paints the Window brush of its palette only with auto fill on; without it the tint
    // from applyShownColour would not show.
    hueSatLumPage->setAutoFillBackground(true);
    lumGainsPage->setAutoFillBackground(true);

    const std::pair<MirelModeAdjustmentControl *, Adjustment> types[] = {
        {hueEdit, Adjustment::Hue},
        {saturationEdit, Adjustment::Saturation},
        {luminanceEdit, Adjustment::Luminance},
        {whiteLuminanceEdit, Adjustment::WhiteLuminance},
        {redEdit, Adjustment::WhiteRedGain},
        {greenEdit, Adjustment::WhiteGreenGain},
        {blueEdit, Adjustment::WhiteBlueGain},
        {masterLuminanceEdit, Adjustment::MasterLuminance},
        {masterRedEdit, Adjustment::MasterRedGain},
        {masterGreenEdit, Adjustment::MasterGreenGain},
        {masterBlueEdit, Adjustment::MasterBlueGain},
        {seamLuminanceEdit, Adjustment::SeamLuminance},
        {seamStartLuminanceEdit, Adjustment::SeamStartLuminance},
        {seamEndLuminanceEdit, Adjustment::SeamEndLuminance},
    };
    // Until this loop each control has NoType, which shows no title and which the tool binding
    // does not pass on.
    for (const auto &[control, type] : types)
        control->setAdjustmentType(int(type));
    for (QLabel *label : {seamAdjustmentLabel, masterColourControlsLabel, colourLabel, whiteAdjustmentsLabel,
                          disabledMainAdjustmentLabel, disabledColourAdjustmentLabel})
        label->setProperty("label_style", 1);

    MirelAdjustmentLink &link = MirelAdjustmentLink::instance();
    connect(&link, &MirelAdjustmentLink::currentColourChanged, this, [this](int colour) {
        if (colour == m_shownColour)
            return;
        m_shownColour = colour;
        applyShownColour();
    });
    connect(&link, &MirelAdjustmentLink::mirelModeChanged, this, [this](int mode) {
        // The whole bit set is compared, not single bits: 60 (32+16+8+4) and 48 (32+16) show the
        // hint, while 16 alone hides it.
        m_showSeamSwitchHint =
            mode == MirelAdjustmentLink::AllSeamsMode || mode == MirelAdjustmentLink::AllEdgeSeamsMode;
        updateSeamSwitchHint();
    });

    connect(resetModulesButton, &QAbstractButton::clicked, this, &MirelModeAdjustmentWidget::confirmResetModules);

    m_luminanceOverlay = makeOverlay(luminanceWidget);
    m_enableControlsOverlay = makeOverlay(enableControlsWidget);

    bindActions();
    // The mode is applied again because the new reset actions have not had their enabled state set
    // and the new corrections may be checked differently.
    connect(&link, &MirelAdjustmentLink::actionsChanged, this, [this] {
        bindActions();
        applyEditMode();
    });

    // The pages and texts are brought in line with the initial state here, since the handlers
    // above act only on later changes.
    retranslate();
    applyShownColour();
    applyEditMode();
}

MirelModeAdjustmentWidget::~MirelModeAdjustmentWidget()
{
    // The overlays stand beside their targets; they go before the targets do.
    delete m_luminanceOverlay.data();
    // An overlay that is already gone reads as null, and deleting null does nothing.
    delete m_enableControlsOverlay.data();
}

void MirelModeAdjustmentWidget::bindActions()
{
    for (const QMetaObject::Connection &connection : m_actionConnections)
        disconnect(connection);
    m_actionConnections.clear();
    MirelAdjustmentLink &link = MirelAdjustmentLink::instance();
    QAction *seamCorrection = MirelAdjustmentLink::seamCorrectionAction();
    QAction *moduleCorrection = MirelAdjustmentLink::moduleCorrectionAction();
    enableSeamBrightnessEdit->setAction(seamCorrection);
    enableModuleCMSEdit->setAction(moduleCorrection);
    hideAdjustmentsEdit->setAction(link.action(MirelAdjustmentLink::HideAdjustments));
    mirelFineControlsEdit->setAction(link.action(MirelAdjustmentLink::FineControls));
    // QAction::changed also reports changes of text or enabled state, which is harmless as
    // updateStacks only chooses pages again. The seam correction matters in mode 0 alone and the
    // module correction in mode 1 alone, hence the checks.
    m_actionConnections.push_back(connect(seamCorrection, &QAction::changed, this, [this] {
        if (m_editMode == 0)
            updateStacks();
    }));
    m_actionConnections.push_back(connect(moduleCorrection, &QAction::changed, this, [this] {
        if (m_editMode == 1)
            updateStacks();
    }));
    // Pairs each selection action with the edit mode it leads to: the six seam selections give 0,
    // modules and panels give 1.
    const std::pair<MirelAdjustmentLink::ActionId, int> selections[] = {
        {MirelAdjustmentLink::HorizontalSeams, 0}, {MirelAdjustmentLink::HorizontalEdgeSeams, 0},
        {MirelAdjustmentLink::VerticalSeams, 0},   {MirelAdjustmentLink::VerticalEdgeSeams, 0},
        {MirelAdjustmentLink::AllSeams, 0},        {MirelAdjustmentLink::AllEdgeSeams, 0},
        {MirelAdjustmentLink::Modules, 1},         {MirelAdjustmentLink::Panels, 1},
    };
    for (const auto &[id, mode] : selections) {
        // A plain copy for the lambda, as structured bindings cannot be captured before C++20.
        const int editMode = mode;
        // Bound to triggered, not toggled, so a setChecked from code does not change the mode.
        m_actionConnections.push_back(
            connect(link.action(id), &QAction::triggered, this, [this, editMode] { setEditMode(editMode); }));
    }
}

StackingOverlayWidget *MirelModeAdjustmentWidget::luminanceOverlay() const
{
    return m_luminanceOverlay;
}

StackingOverlayWidget *MirelModeAdjustmentWidget::enableControlsOverlay() const
{
    return m_enableControlsOverlay;
}

StackingOverlayWidget *MirelModeAdjustmentWidget::makeOverlay(QWidget *target)
{
    auto *overlay = new StackingOverlayWidget(target);
    overlay->setOverlayActive(true);
    const QMargins margins = mirelModeAdjustmentLayout->contentsMargins();
    // Half of the smaller side margin and half of the gap between sections. Margins of 9 and 11
    // with a spacing of 6 give 4 at the sides and 3 above and below, rounded down by the integer
    // division.
    const int m = std::min(margins.left(), margins.right()) / 2;
    const int s = mirelModeAdjustmentLayout->spacing() / 2;
    overlay->setAnchorMargins(QMargins(m, s, m, s));
    overlay->setEdgeValues(dpiScaled(4));
    return overlay;
}

// Without a configuration the panel keeps the model it has.
void MirelModeAdjustmentWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    if (configuration)
        setModel(configuration->propertyModel(mirelSystemColourModel));
}

void MirelModeAdjustmentWidget::setModel(AbstractPropertyModel *model)
{
    TranslatableWidget::setModel(model);
    luminanceWidget->setModel(model);
    // The overlays are held by guarded pointers, which are null before creation and after
    // destruction, so each is checked.
    for (StackingOverlayWidget *overlay : {m_luminanceOverlay.data(), m_enableControlsOverlay.data()}) {
        if (overlay)
            overlay->setModel(model);
    }
}

// Renews only the texts that depend on the state. The label texts from retranslateUi must be in
// place already, because updateDisabledMainText copies one of them.
void MirelModeAdjustmentWidget::retranslate()
{
    updateColourTitle();
    updateDisabledMainText();
    updateSeamSwitchHint();
}

void MirelModeAdjustmentWidget::setEditMode(int mode)
{
    // Choosing another selection of the same kind, say vertical after horizontal seams, changes
    // nothing here.
    if (mode == m_editMode)
        return;
    m_editMode = mode;
    applyEditMode();
}

// Sets all that depends on the mode without comparing it with a former one, so the constructor and
// a change of actions can use it too.
void MirelModeAdjustmentWidget::applyEditMode()
{
    const bool modules = m_editMode == 1;
    colourStack->setVisible(modules);
    resetModulesButton->setVisible(modules);
    MirelAdjustmentLink &link = MirelAdjustmentLink::instance();
    // The actions are asked for on each call, so the state lands on those registered now. Only the
    // reset that fits the mode can be triggered.
    link.action(MirelAdjustmentLink::ResetSeams)->setEnabled(!modules);
    link.action(MirelAdjustmentLink::ResetModules)->setEnabled(modules);
    updateDisabledMainText();
    updateStacks();
}

// In seam mode the colour stack is hidden, so the method returns after the main stack. In module
// mode both stacks follow the module correction: when it is off, each shows its disabled page.
void MirelModeAdjustmentWidget::updateStacks()
{
    if (m_editMode == 0) {
        const bool on = MirelAdjustmentLink::seamCorrectionAction()->isChecked();
        mainStack->setCurrentWidget(on ? seamLuminancePage : disabledMainPage);
        return;
    }
    const bool on = MirelAdjustmentLink::moduleCorrectionAction()->isChecked();
    mainStack->setCurrentWidget(on ? masterControlsPage : disabledMainPage);
    updateColourStack();
}

QWidget *MirelModeAdjustmentWidget::colourPage() const
{
    // Colour 0 has luminance and gain controls; any other number, even one outside the tint table,
    // gets hue, saturation and luminance.
    return m_shownColour == 0 ? lumGainsPage : hueSatLumPage;
}

// Also runs from applyShownColour in seam mode, when the stack is hidden, so the right page is
// ready once module mode shows it.
void MirelModeAdjustmentWidget::updateColourStack()
{
    const bool on = MirelAdjustmentLink::moduleCorrectionAction()->isChecked();
    colourStack->setCurrentWidget(on ? colourPage() : disabledColourPage);
}

void MirelModeAdjustmentWidget::updateDisabledMainText()
{
    // Copies the other label's translated text, so the main and colour stacks give the same
    // message in module mode.
    if (m_editMode == 1)
        disabledMainAdjustmentLabel->setText(disabledColourAdjustmentLabel->text());
    else
        disabledMainAdjustmentLabel->setText(tr("Enable Seam Correction to make adjustments"));
}

// Colours 1 to 3 lift one channel to 255 and 4 to 6 lift two, with the rest at 128. An alpha of 64
// lets the background show through. The default result is an invalid colour, which
// applyShownColour tests for.
QColor MirelModeAdjustmentWidget::colourTint(int colour)
{
    switch (colour) {
    case 0:
        return QColor(196, 196, 196, 64);
    case 1:
        return QColor(255, 128, 128, 64);
    case 2:
        return QColor(128, 255, 128, 64);
    case 3:
        return QColor(128, 128, 255, 64);
    case 4:
        return QColor(128, 255, 255, 64);
    case 5:
        return QColor(255, 128, 255, 64);
    case 6:
        return QColor(255, 255, 128, 64);
    default:
        return QColor();
    }
}

void MirelModeAdjustmentWidget::applyShownColour()
{
    // Only the page that belongs to the colour is painted, and it need not be the visible one.
    // Colour 4 tints the hue page with 128, 255, 255 and leaves the white page's palette alone.
    QWidget *page = colourPage();
    QPalette palette = page->palette();
    // A colour outside the table leaves the page untinted.
    const QColor tint = colourTint(m_shownColour);
    // The brush is set even when there is no tint, or the page would keep that of the colour
    // before.
    palette.setBrush(QPalette::All, QPalette::Window, tint.isValid() ? QBrush(tint) : QBrush(Qt::NoBrush));
    page->setPalette(palette);
    updateColourTitle();
    updateColourStack();
}

void MirelModeAdjustmentWidget::updateColourTitle()
{
    switch (m_shownColour) {
    case 0:
        // Colour 0 shows the white page, which has a fixed title of its own, so this label can
        // keep its old text unseen.
        return;
    case 1:
        colourLabel->setText(tr("Red Adjustments"));
        return;
    case 2:
        colourLabel->setText(tr("Green Adjustments"));
        return;
    case 3:
        colourLabel->setText(tr("Blue Adjustments"));
        return;
    case 4:
        colourLabel->setText(tr("Cyan Adjustments"));
        return;
    case 5:
        colourLabel->setText(tr("Magenta Adjustments"));
        return;
    case 6:
        colourLabel->setText(tr("Yellow Adjustments"));
        return;
    default:
        colourLabel->clear();
        return;
    }
}

void MirelModeAdjustmentWidget::updateSeamSwitchHint()
{
    // Cleared first, so the hint disappears when the mode no longer calls for it.
    seamSwitchKeyLabel->clear();
    if (m_showSeamSwitchHint) {
        // The key characters are passed as arguments, so a translation only has to keep %1 and %2.
        seamSwitchKeyLabel->setText(
            tr("Press %1 or %2 key to switch between horizontal and vertical seams").arg(QChar(0x60)).arg(QChar(0xA7)));
    }
}

// Asks first and acts on Yes alone; Cancel leaves the modules as they are.
void MirelModeAdjustmentWidget::confirmResetModules()
{
    const QMessageBox::StandardButton answer = MessageBoxes::current().question(
        window(), tr("Reset Selected Modules?"),
        tr("This will reset all colour adjustments on all selected modules. Do you want to proceed?"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
    // The action is looked up after the answer, so a tool bound while the question was open is the
    // one that resets. Triggering does nothing while the action is disabled.
    if (answer == QMessageBox::Yes)
        MirelAdjustmentLink::instance().action(MirelAdjustmentLink::ResetModules)->trigger();
}
