/*
 * Builds the colour panel and routes mode, view and colour changes through it. Sliders, boxes,
 * wheel and swatch are registered with the engine, whose colourChanged comes back through
 * handleEngineColour into m_colour, the change callback and the widget's own signal. A mode change
 * runs from a triggered action through onModeActionTriggered and setMode to updateView, which may
 * call setColourModel; that can trigger an action again, and the early returns on equal values end
 * the loop. showAt swaps the callbacks of the one shared picker, and hideEvent hands the last
 * colour to the commit callback.
 */
#include "vortan_widgets/ColourPickerWidget.h"

#include "vortan_widgets/ColourLabel.h"
#include "vortan_widgets/ColourPickerEngine.h"
#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/HSPicker.h"
#include "vortan_widgets/Popover.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using namespace ColourComponent;

namespace {

// A QPointer reads null once the widget is destroyed, so the next showAt makes a new picker
// instead of using a dangling pointer.
QPointer<ColourPickerWidget> sharedPicker;

// Indexed by grid row, like the name tables below and the labels in retranslate, so the orders
// must agree. Rows 0 to 2 are switched to cyan, magenta and yellow by setColourModel.
constexpr Component sliderComponents[6] = {Red, Green, Blue, Hue, Saturation, Intensity};
// Object names are set once: after a switch to the CMY model, redSlider edits cyan.
const char *const sliderNames[6] = {"redSlider", "greenSlider",      "blueSlider",
                                    "hueSlider", "saturationSlider", "intensitySlider"};
const char *const spinBoxNames[6] = {"redSpinBox", "greenSpinBox",      "blueSpinBox",
                                     "hueSpinBox", "saturationSpinBox", "intensitySpinBox"};
const char *const hexNames[3] = {"redHexSpinBox", "greenHexSpinBox", "blueHexSpinBox"};

// The mode travels in the action's data, where onModeActionTriggered reads it back, so one slot on
// the group serves the three actions.
QAction *modeAction(QWidget *owner, const char *name, const char *icon, ColourPickerWidget::Mode mode)
{
    auto *action = new QAction(owner);
    action->setObjectName(name);
    action->setIcon(iconFromFiles({QString::fromLatin1(icon)}));
    action->setData(QVariant::fromValue(mode));
    action->setCheckable(true);
    return action;
}

} // namespace

ColourPickerWidget::ColourPickerWidget(QWidget *parent) : QWidget(parent)
{
    // Queued connections look argument types up by name, so these names match the qualified
    // spelling used in the signal declarations.
    qRegisterMetaType<Mode>("ColourPickerWidget::Mode");
    qRegisterMetaType<ColourModel>("ColourPickerWidget::ColourModel");
    qRegisterMetaType<View>("ColourPickerWidget::View");
    m_engine = new ColourPickerEngine(m_colour, this);
    connect(m_engine, &ColourPickerEngine::colourChanged, this, &ColourPickerWidget::handleEngineColour);

    auto *container = new QWidget(this);
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 6; ++row) {
        m_labels[row] = new QLabel(container);
        m_labels[row]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_labels[row], row, 0);

        m_sliders[row] = new ColourSlider(sliderComponents[row], Qt::Horizontal, container);
        m_sliders[row]->setObjectName(sliderNames[row]);
        m_engine->addSlider(m_sliders[row]);
        grid->addWidget(m_sliders[row], row, 1);

        m_spinBoxes[row] = new ColourSpinBox<DoubleColourSpinBoxBase>(sliderComponents[row], container);
        m_spinBoxes[row]->setObjectName(spinBoxNames[row]);
        m_engine->addDoubleSpinBox(m_spinBoxes[row]);
        grid->addWidget(m_spinBoxes[row], row, 2);

        if (row < 3) {
            m_hexSpinBoxes[row] = new ColourSpinBox<HexColourSpinBoxBase>(sliderComponents[row], container);
            m_hexSpinBoxes[row]->setObjectName(hexNames[row]);
            m_engine->addHexSpinBox(m_hexSpinBoxes[row]);
            // Hidden explicitly because m_flags starts empty; otherwise showing the panel would
            // show the boxes too. setFlag reveals them.
            m_hexSpinBoxes[row]->hide();
            grid->addWidget(m_hexSpinBoxes[row], row, 3);
        }
    }
    // Row 6 holds no row controls and takes the spare height, which keeps the six rows together at
    // the top. The wheel and the vertical slider span seven rows to cover it as well.
    grid->setRowStretch(6, 1);

    m_hsPicker = new HSPicker(container);
    m_hsPicker->setObjectName("hsPicker");
    m_engine->addHsPicker(m_hsPicker);
    grid->addWidget(m_hsPicker, 0, 4, 7, 1);
    m_verticalSlider = new ColourSlider(Intensity, Qt::Vertical, container);
    m_verticalSlider->setObjectName("intensityVerticalSlider");
    m_engine->addSlider(m_verticalSlider);
    grid->addWidget(m_verticalSlider, 0, 5, 7, 1);

    m_hsAction = modeAction(this, "hsAction", ":/icons/colour_picker_hs_picker.png", Mode::Hsi);
    m_rgbAction = modeAction(this, "rgbAction", ":/icons/colour_picker_rgb_sliders.png", Mode::Rgb);
    m_cmyAction = modeAction(this, "cmyAction", ":/icons/colour_picker_cmy_sliders.png", Mode::Cmy);
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction *action : {m_hsAction, m_rgbAction, m_cmyAction})
        group->addAction(action);
    connect(group, &QActionGroup::triggered, this, &ColourPickerWidget::onModeActionTriggered);

    m_pickerButton = new QToolButton(this);
    m_pickerButton->setObjectName("pickerButton");
    m_pickerButton->setDefaultAction(m_hsAction);
    m_slidersButton = new QToolButton(this);
    m_slidersButton->setObjectName("slidersButton");
    m_slidersButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(m_slidersButton);
    menu->addAction(m_rgbAction);
    menu->addAction(m_cmyAction);
    m_slidersButton->setMenu(menu);
    // The default action is what a press on the button's main part triggers, so it follows the
    // current model; the menu offers both.
    m_slidersButton->setDefaultAction(m_colourModel == ColourModel::Rgb ? m_rgbAction : m_cmyAction);

    m_swatch = new ColourLabel(this);
    m_swatch->setObjectName("swatch");
    const int swatchSide = int(dpiScaled(40));
    m_swatch->setFixedSize(swatchSide, swatchSide);
    m_engine->addLabel(m_swatch);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(int(dpiScaled(4)));
    buttons->addWidget(m_pickerButton);
    buttons->addWidget(m_slidersButton);
    buttons->addStretch(1);
    buttons->addWidget(m_swatch);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(int(dpiScaled(4)));
    layout->addWidget(container, 1);
    layout->addLayout(buttons);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

    for (int row = 0; row < 5; ++row)
        setTabOrder(m_spinBoxes[row], m_spinBoxes[row + 1]);
    setTabOrder(m_spinBoxes[5], m_slidersButton);

    // Needs the labels and actions made above. Called during construction, this runs this class's
    // version even if a subclass overrides it.
    retranslate();
    // m_mode starts as Rgb, so this trigger passes the equality test in setMode and switches to
    // Hsi, hiding the horizontal sliders. It also checks the action, and it works only once the
    // group is connected.
    m_hsAction->activate(QAction::Trigger);
    updateView();
}

PopoverHandle ColourPickerWidget::showAt(const QRgba64 &colour, QWidget *anchorWidget, const QRect &anchorRect,
                                         Qt::Edge edge, Callback change, Callback commit, Flags flags, uint8_t bitDepth)
{
    if (sharedPicker) {
        // While the picker is open, the earlier caller's edit is committed once, as its popover
        // would on closing, so that it becomes one change of its own rather than being lost. A
        // closed picker has committed already.
        Callback previousCommit = std::move(sharedPicker->m_commit);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly. Both
        // callbacks are cleared before the old commit runs, so hiding the picker from inside it
        // cannot commit a second time.
        sharedPicker->m_commit = nullptr;
        sharedPicker->m_change = nullptr;
        if (previousCommit && sharedPicker->isVisible())
            previousCommit(sharedPicker->m_colour);
    }
    // Tested again after the callback, which is caller code and might have destroyed the picker.
    if (!sharedPicker)
        sharedPicker = new ColourPickerWidget;
    // Depth, flags and colour are set while no callbacks are installed, so the new caller is not
    // told of its own starting colour as if the user had picked it.
    sharedPicker->setBitDepth(bitDepth);
    sharedPicker->setFlag(flags, true);
    sharedPicker->setColour(colour);
    sharedPicker->m_change = std::move(change);
    sharedPicker->m_commit = std::move(commit);
    return Popover::show(sharedPicker, anchorWidget, anchorRect, edge, true);
}

ColourPickerWidget *ColourPickerWidget::shared()
{
    return sharedPicker;
}

void ColourPickerWidget::setColour(const QRgba64 &colour)
{
    if (colour == m_colour)
        return;
    // Stored before the engine is told, so code reached from the engine's report already reads the
    // new colour. That report comes back through handleEngineColour, so a colour set here also
    // reaches the change callback.
    m_colour = colour;
    m_engine->setColour(colour);
}

void ColourPickerWidget::setBitDepth(uint8_t bits)
{
    m_engine->setBitDepth(bits);
}

void ColourPickerWidget::setFlag(Flags given, bool on)
{
    // Bits outside given are kept. With HexEntry set, passing HexEntry and false gives (1 & ~1) |
    // 0 = 0 and hides the boxes; passing empty flags changes nothing, so showAt without flags
    // leaves earlier ones on.
    const Flags flags = (m_flags & ~given) | (on ? given : Flags());
    const bool hexChanged = flags.testFlag(Flag::HexEntry) != m_flags.testFlag(Flag::HexEntry);
    m_flags = flags;
    if (hexChanged) {
        for (auto *box : m_hexSpinBoxes)
            box->setVisible(m_flags.testFlag(Flag::HexEntry));
    }
}

void ColourPickerWidget::setView(View view)
{
    if (view == m_view)
        return;
    // Set before the trigger, so updateView finds the view unchanged and emits no viewChanged for
    // a switch made here.
    m_view = view;
    // The slider view has two modes; the current colour model decides which one is entered.
    QAction *action = view == View::ColourWheel ? m_hsAction
        : m_colourModel == ColourModel::Rgb     ? m_rgbAction
                                                : m_cmyAction;
    action->activate(QAction::Trigger);
}

void ColourPickerWidget::addPickerOverlay(HSPickerOverlay *overlay)
{
    m_hsPicker->addOverlay(overlay);
}

void ColourPickerWidget::onModeActionTriggered(QAction *action)
{
    const QVariant data = action->data();
    // An action whose data converts to neither a mode nor an integer selects the wheel.
    Mode mode = Mode::Hsi;
    if (data.canConvert<Mode>())
        mode = data.value<Mode>();
    else if (data.canConvert<int>())
        mode = Mode(data.toInt());
    setMode(mode);
}

void ColourPickerWidget::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateView();
}

// Shows the controls of m_mode and derives the view from it. The decimal boxes are left alone, as
// they belong to both views. A mode outside the three known values changes nothing.
void ColourPickerWidget::updateView()
{
    const View before = m_view;
    View view = before;
    if (m_mode == Mode::Hsi) {
        for (ColourSlider *slider : m_sliders)
            slider->hide();
        m_hsPicker->show();
        m_verticalSlider->show();
        view = View::ColourWheel;
    } else if (m_mode == Mode::Rgb || m_mode == Mode::Cmy) {
        m_hsPicker->hide();
        m_verticalSlider->hide();
        for (ColourSlider *slider : m_sliders)
            slider->show();
        // Runs while m_view still holds the old view. Coming from the wheel, setColourModel
        // therefore triggers no action; coming from the sliders it does, but m_mode already
        // matches and setMode returns.
        setColourModel(m_mode == Mode::Rgb ? ColourModel::Rgb : ColourModel::Cmy);
        view = View::Sliders;
    } else {
        return;
    }
    // Stored before the signal so that a slot asking for view() gets the new one.
    m_view = view;
    if (view != before)
        emit viewChanged(view);
}

// Turns the first three rows over to the other model. In the wheel view the boxes, labels and
// default action change while the wheel stays; in the slider view the matching mode action is
// triggered as well.
void ColourPickerWidget::setColourModel(ColourModel model)
{
    if (model == m_colourModel)
        return;
    m_colourModel = model;
    const bool cmy = model == ColourModel::Cmy;
    const Component top[3] = {cmy ? Cyan : Red, cmy ? Magenta : Green, cmy ? Yellow : Blue};
    {
        // Changing a box's component makes it emit its old number as a level of the new component.
        // Unblocked, a red box at 255 would report cyan level 1 to the engine and so alter the
        // colour.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (int row = 0; row < 3; ++row) {
            for (QObject *object : {static_cast<QObject *>(m_sliders[row]), static_cast<QObject *>(m_spinBoxes[row]),
                                    static_cast<QObject *>(m_hexSpinBoxes[row])})
                blockers.push_back(std::make_unique<QSignalBlocker>(object));
        }
        for (int row = 0; row < 3; ++row) {
            m_sliders[row]->setComponent(top[row]);
            m_spinBoxes[row]->changeComponent(top[row]);
            m_hexSpinBoxes[row]->changeComponent(top[row]);
        }
    }
    QAction *action = cmy ? m_cmyAction : m_rgbAction;
    m_slidersButton->setDefaultAction(action);
    // m_colourModel is already updated, so the updateView this may cause calls back in here and
    // returns at once.
    if (m_view == View::Sliders)
        action->activate(QAction::Trigger);
    retranslate();
    // The rows still hold the old components' levels; the engine now supplies the new ones. This
    // must follow the end of the blockers' scope and the component changes.
    m_engine->refreshWidgets();
    emit colourModelChanged(model);
}

void ColourPickerWidget::retranslate()
{
    setWindowTitle(tr("Colour Picker"));
    if (m_colourModel == ColourModel::Rgb) {
        m_labels[0]->setText(tr("R", "Red abbreviation"));
        m_labels[1]->setText(tr("G", "Green abbreviation"));
        m_labels[2]->setText(tr("B", "Blue abbreviation"));
    } else {
        m_labels[0]->setText(tr("C", "Cyan abbreviation"));
        m_labels[1]->setText(tr("M", "Magenta abbreviation"));
        m_labels[2]->setText(tr("Y", "Yellow abbreviation"));
    }
    m_labels[3]->setText(tr("H", "Hue abbreviation"));
    m_labels[4]->setText(tr("S", "Saturation abbreviation"));
    m_labels[5]->setText(tr("I", "Intensity abbreviation"));
    m_hsAction->setText(tr("HSI"));
    m_rgbAction->setText(tr("RGB"));
    m_cmyAction->setText(tr("CMY"));
}

void ColourPickerWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The callback stays installed after the call, which is why showAt tests isVisible before
    // committing for an earlier caller.
    if (m_commit)
        m_commit(m_colour);
}

bool ColourPickerWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Setting the window title emits a signal of this widget. The previous state is restored
        // afterwards, so a picker that was blocked by its owner stays blocked.
        const bool wasBlocked = blockSignals(true);
        retranslate();
        blockSignals(wasBlocked);
    }
    return QWidget::event(event);
}

// Stores the colour first, so the callback and the slots both see it in colour(). The callback is
// empty until showAt installs one.
void ColourPickerWidget::handleEngineColour(QRgba64 colour)
{
    m_colour = colour;
    if (m_change)
        m_change(colour);
    emit colourChanged(colour);
}
