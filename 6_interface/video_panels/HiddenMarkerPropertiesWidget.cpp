/*
 * Edits the hidden marker settings of an output and shows only the controls of the active marker
 * mode. createWidgets enters the spin boxes and check boxes in two maps from property id to
 * editor; connectEdits walks these maps to write edits, and updatePropertyValue uses them to show
 * values from the model. Visibility depends on the mode alone and is set by applyModeVisibility,
 * while the enabled state combines lock, container, model flags, a chosen file and the colour
 * check boxes and is recomputed by updateEnabledState. Controls of different modes share grid
 * cells, so the two mechanisms must stay separate.
 */
#include "video_panels/HiddenMarkerPropertiesWidget.h"

#include "platform_definitions/PlatformDefinition.h"
#include "property_models/HiddenMarkerPropertyModel.h"
#include "property_widgets/AnchoredStackingOverlay.h"
#include "video_panels/OutputFrameCount.h"
#include "video_panels/OutputFramePickerWidget.h"
#include "vortan_core/ScaleMode.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/ModuleNames.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace {

using MarkersMode = HiddenMarker::MarkersMode;
using P = HiddenMarkerPropertyModel;

// The same context as in the QT_TRANSLATE_NOOP marks below; a different one would make the lookup
// miss the translations.
const char *const hiddenMarkerContext = "HiddenMarkerPropertiesWidget";

QString hiddenMarkerText(const char *text)
{
    return QCoreApplication::translate(hiddenMarkerContext, text);
}

// The segments in the order shown; the data is the stored mode value.
struct HiddenMarkerModeSegment
{
    MarkersMode mode;
    const char *text;
};
// The texts are only marked for translation here; retranslate looks them up, so a change of
// language reaches them.
const HiddenMarkerModeSegment hiddenMarkerModeSegments[] = {
    {MarkersMode::None, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "None")},
    {MarkersMode::StarTracker, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "StarTracker")},
    {MarkersMode::RedSpy, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "RedSpy")},
    {MarkersMode::CustomImage, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "Custom")},
};

struct HiddenMarkerScaleSegment
{
    Vortan::ScaleMode mode;
    const char *text;
};
const HiddenMarkerScaleSegment hiddenMarkerScaleSegments[] = {
    {Vortan::ScaleMode::None, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "1:1")},
    {Vortan::ScaleMode::Stretch, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "Stretch")},
    {Vortan::ScaleMode::FitInside, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "Fit")},
    {Vortan::ScaleMode::Fill, QT_TRANSLATE_NOOP("HiddenMarkerPropertiesWidget", "Fill")},
};

// The value as a number of an enumeration of the given type: its own type, else a number in
// 0..last; anything else is 0.
template<class Enum> int hiddenMarkerEnumNumber(const QVariant &value, int last)
{
    // A value of the enumeration's own type is taken as it is; only plain numbers are checked.
    // With last = 3, a stored 2 gives 2, while 7, -1 or text that is no number gives 0.
    if (value.userType() == qMetaTypeId<Enum>())
        return int(value.value<Enum>());
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= 0 && number <= last ? number : 0;
}

// The segment whose data is the enumeration value, or -1.
template<class Enum> int hiddenMarkerSegmentOf(const SegmentedControl *control, int number)
{
    // Position and mode number need not agree, which is why the data is searched. The type is
    // compared too, so a plain number in the data does not match.
    for (int index = 0; index < control->count(); ++index) {
        const QVariant data = control->itemData(index);
        if (data.userType() == qMetaTypeId<Enum>() && int(data.value<Enum>()) == number)
            return index;
    }
    return -1;
}

QLabel *hiddenMarkerRowLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Signals are connected later, in connectEdits, so setting the range here cannot cause a write.
QSpinBox *hiddenMarkerSpinBox(QWidget *parent, const QString &name, int minimum, int maximum, bool percent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSingleStep(1);
    if (percent)
        box->setSuffix(QStringLiteral("%"));
    // One write per finished edit: typing 120 must not send 1 and 12 on the way.
    box->setKeyboardTracking(false);
    return box;
}

// Distances run from 0.1 to 100.0 metres in steps of 0.1, matching the single decimal shown; 0
// cannot be entered.
QDoubleSpinBox *hiddenMarkerDistanceBox(QWidget *parent, const QString &name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0.1, 100.0);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral("m"));
    box->setKeyboardTracking(false);
    return box;
}

// The position in this array is the colour index used throughout: 0 red, 1 green, 2 blue. It is
// added to the first property id of a setting and indexes the control arrays.
const Colour hiddenMarkerColours[] = {Colour::Red, Colour::Green, Colour::Blue};

} // namespace

// The order matters: layoutWidgets and connectEdits use the widgets and maps that createWidgets
// fills, and visibility, enabled state and texts are then applied to finished controls.
HiddenMarkerPropertiesWidget::HiddenMarkerPropertiesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    createWidgets();
    layoutWidgets();
    connectEdits();
    applyModeVisibility(0, true);
    updateEnabledState();
    retranslate();
}

// The two connections run lambdas that use members of this class. They are cut here because Qt
// would drop them only in the base destructor, when those members are already gone.
HiddenMarkerPropertiesWidget::~HiddenMarkerPropertiesWidget()
{
    disconnect(m_browseActionConnection);
    disconnect(m_clearActionConnection);
}

void HiddenMarkerPropertiesWidget::createWidgets()
{
    m_modeLabel = hiddenMarkerRowLabel(this);
    m_modeControl = new SegmentedControl(this);
    m_modeControl->setObjectName(QStringLiteral("markersModeControl"));
    // Items start without text; retranslate finds them by their data and fills the text in.
    for (const HiddenMarkerModeSegment &segment : hiddenMarkerModeSegments)
        m_modeControl->addItem(QString(), QVariant::fromValue(segment.mode));

    m_enabledLabel = hiddenMarkerRowLabel(this);
    m_enabledEdit = new QCheckBox(this);
    m_enabledEdit->setObjectName(QStringLiteral("enabledEdit"));

    m_customSection = new QWidget(this);
    m_customSection->setObjectName(QStringLiteral("customSection"));
    m_fileLabel = hiddenMarkerRowLabel(m_customSection);
    m_fileEdit = new QLineEdit(m_customSection);
    m_fileEdit->setObjectName(QStringLiteral("customImageFileEdit"));
    // Display only: the path arrives with the custom image property, and connectEdits attaches no
    // write to this field.
    m_fileEdit->setReadOnly(true);
    m_browseButton = new QToolButton(m_customSection);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_clearButton = new QToolButton(m_customSection);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_scalingLabel = hiddenMarkerRowLabel(m_customSection);
    m_scalingControl = new SegmentedControl(m_customSection);
    m_scalingControl->setObjectName(QStringLiteral("customScalingControl"));
    for (const HiddenMarkerScaleSegment &segment : hiddenMarkerScaleSegments)
        m_scalingControl->addItem(QString(), QVariant::fromValue(segment.mode));

    m_spacer = new QWidget(this);
    m_spacer->setFixedHeight(int(dpiScaled(12)));
    // The ignored width keeps the spacer from influencing the column it stands in; only its height
    // counts.
    m_spacer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_frameCountLabel = new QLabel(this);
    m_outputFrames = new OutputFramePickerWidget(this);
    m_outputFrames->setObjectName(QStringLiteral("outputFramesWidget"));

    m_backgroundGainLabel = hiddenMarkerRowLabel(this);
    m_backgroundGain = hiddenMarkerSpinBox(this, QStringLiteral("backgroundGainSpinBox"), 0, 100, true);
    m_blackoutLabel = hiddenMarkerRowLabel(this);
    m_blackoutEdit = new QCheckBox(this);
    m_blackoutEdit->setObjectName(QStringLiteral("blackoutHidesMarkersEdit"));
    m_closedShutterLabel = hiddenMarkerRowLabel(this);
    m_closedShutterEdit = new QCheckBox(this);
    m_closedShutterEdit->setObjectName(QStringLiteral("closedShutterMarkersEdit"));

    m_starDistanceLabel = hiddenMarkerRowLabel(this);
    m_starSizeLabel = hiddenMarkerRowLabel(this);
    m_starGainLabel = hiddenMarkerRowLabel(this);
    m_starSeedLabel = hiddenMarkerRowLabel(this);
    m_customGainLabel = hiddenMarkerRowLabel(this);
    m_redSpyDistanceLabel = hiddenMarkerRowLabel(this);
    m_redSpySizeLabel = hiddenMarkerRowLabel(this);
    m_redSpyGainLabel = hiddenMarkerRowLabel(this);
    m_redSpySeedLabel = hiddenMarkerRowLabel(this);

    for (int c = 0; c < 3; ++c) {
        // The key is appended to the object names so that the three columns can be told apart.
        const QString key = colourChannelKeyName(hiddenMarkerColours[c]);
        StarTrackerControls &star = m_starTracker[size_t(c)];
        star.enabled = new QCheckBox(this);
        star.enabled->setObjectName(QStringLiteral("enabledEdit") + key);
        star.distance = hiddenMarkerDistanceBox(this, QStringLiteral("distanceSpinBox") + key);
        star.size = hiddenMarkerSpinBox(this, QStringLiteral("markerSizeSpinBox") + key, 10, 200, true);
        star.gain = hiddenMarkerSpinBox(this, QStringLiteral("markerGainSpinBox") + key, 0, 100, true);
        star.seed = hiddenMarkerSpinBox(this, QStringLiteral("seedSpinBox") + key, 1, 65535, false);
        m_customColourLabels[size_t(c)] = new QLabel(this);
        m_customColourLabels[size_t(c)]->setAlignment(Qt::AlignCenter);
        m_customGain[size_t(c)] =
            hiddenMarkerSpinBox(this, QStringLiteral("customMarkerGainSpinBox") + key, 0, 100, true);
    }
    m_redSpyDistance = hiddenMarkerDistanceBox(this, QStringLiteral("redSpyDistanceSpinBox"));
    m_redSpySize = hiddenMarkerSpinBox(this, QStringLiteral("redSpyMarkerSizeSpinBox"), 10, 200, true);
    m_redSpyGain = hiddenMarkerSpinBox(this, QStringLiteral("redSpyMarkerGainSpinBox"), 0, 100, true);
    m_redSpySeed = hiddenMarkerSpinBox(this, QStringLiteral("redSpySeedSpinBox"), 1, 65535, false);

    // A spin box entered here is connected and shown without further code, as both connectEdits
    // and updatePropertyValue look it up by id. A check box is connected the same way but also
    // needs a branch in updatePropertyValue.
    m_spinBoxes = {{P::BackgroundGain, m_backgroundGain},
                   {P::RedSpyDistance, m_redSpyDistance},
                   {P::RedSpyMarkerSize, m_redSpySize},
                   {P::RedSpyMarkerGain, m_redSpyGain},
                   {P::RedSpyMarkerSeed, m_redSpySeed}};
    m_checkBoxes = {{P::MarkersEnabled, m_enabledEdit},
                    {P::BlackoutHidesMarkers, m_blackoutEdit},
                    {P::ClosedShutterMarkers, m_closedShutterEdit}};
    // Settings that exist per colour use three consecutive ids, so the green distance is
    // StarTrackerDistance + 1.
    for (int c = 0; c < 3; ++c) {
        const StarTrackerControls &star = m_starTracker[size_t(c)];
        m_spinBoxes[P::StarTrackerDistance + c] = star.distance;
        m_spinBoxes[P::StarTrackerMarkerSize + c] = star.size;
        m_spinBoxes[P::StarTrackerMarkerGain + c] = star.gain;
        m_spinBoxes[P::StarTrackerMarkerSeed + c] = star.seed;
        m_spinBoxes[P::CustomMarkerGain + c] = m_customGain[size_t(c)];
        m_checkBoxes[P::StarTrackerEnabled + c] = star.enabled;
    }
}

void HiddenMarkerPropertiesWidget::layoutWidgets()
{
    // The custom section has a grid of its own, so its label column does not line up with the main
    // grid by itself; setLabelColumnWidth gives both the same minimum width.
    m_customGrid = new QGridLayout(m_customSection);
    m_customGrid->setContentsMargins(0, 0, 0, 0);
    m_customGrid->addWidget(m_fileLabel, 0, 0);
    m_customGrid->addWidget(m_fileEdit, 0, 1);
    m_customGrid->addWidget(m_browseButton, 0, 2);
    m_customGrid->addWidget(m_clearButton, 0, 3);
    m_customGrid->addWidget(m_scalingLabel, 1, 0);
    m_customGrid->addWidget(m_scalingControl, 1, 1, 1, 2, Qt::AlignLeft);
    m_customGrid->setColumnStretch(1, 1);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_modeLabel, 0, 0);
    m_grid->addWidget(m_modeControl, 0, 1, 1, 4, Qt::AlignLeft);
    auto *enabledRow = new QHBoxLayout;
    enabledRow->setContentsMargins(0, 0, 0, 0);
    enabledRow->addWidget(m_enabledEdit);
    enabledRow->addWidget(m_frameCountLabel);
    enabledRow->addWidget(m_outputFrames);
    enabledRow->addStretch(1);
    m_grid->addWidget(m_enabledLabel, 1, 0);
    m_grid->addLayout(enabledRow, 1, 1, 1, 4);
    m_grid->addWidget(m_backgroundGainLabel, 2, 0);
    m_grid->addWidget(m_backgroundGain, 2, 1);
    m_grid->addWidget(m_blackoutLabel, 3, 0);
    m_grid->addWidget(m_blackoutEdit, 3, 1);
    m_grid->addWidget(m_closedShutterLabel, 4, 0);
    m_grid->addWidget(m_closedShutterEdit, 4, 1);
    m_grid->addWidget(m_spacer, 5, 1);
    m_grid->addWidget(m_customSection, 6, 0, 1, 5);
    // From here on several widgets are put in the same cell, for example three labels in row 8.
    // This works because applyModeVisibility shows the set of one mode at a time.
    for (QLabel *label : {m_starDistanceLabel, m_customGainLabel, m_redSpyDistanceLabel})
        m_grid->addWidget(label, 8, 0);
    for (QLabel *label : {m_starSizeLabel, m_redSpySizeLabel})
        m_grid->addWidget(label, 9, 0);
    for (QLabel *label : {m_starGainLabel, m_redSpyGainLabel})
        m_grid->addWidget(label, 10, 0);
    for (QLabel *label : {m_starSeedLabel, m_redSpySeedLabel})
        m_grid->addWidget(label, 11, 0);
    for (int c = 0; c < 3; ++c) {
        const StarTrackerControls &star = m_starTracker[size_t(c)];
        m_grid->addWidget(star.enabled, 7, c + 1);
        m_grid->addWidget(m_customColourLabels[size_t(c)], 7, c + 1);
        m_grid->addWidget(star.distance, 8, c + 1);
        m_grid->addWidget(m_customGain[size_t(c)], 8, c + 1);
        m_grid->addWidget(star.size, 9, c + 1);
        m_grid->addWidget(star.gain, 10, c + 1);
        m_grid->addWidget(star.seed, 11, c + 1);
    }
    m_grid->addWidget(m_redSpyDistance, 8, 1);
    m_grid->addWidget(m_redSpySize, 9, 1);
    m_grid->addWidget(m_redSpyGain, 10, 1);
    m_grid->addWidget(m_redSpySeed, 11, 1);
    m_grid->setColumnStretch(4, 1);

    // Tab order follows this list pairwise. The colour controls are added column by column, so Tab
    // runs down one colour from its check box to its seed before going to the next.
    std::vector<QWidget *> chain = {m_enabledEdit,       m_outputFrames, m_backgroundGain, m_blackoutEdit,
                                    m_closedShutterEdit, m_fileEdit,     m_browseButton,   m_clearButton};
    for (QSpinBox *gain : m_customGain)
        chain.push_back(gain);
    // The list type is spelled out because the boxes have different classes and a common type
    // could not be deduced.
    for (QWidget *redSpy : std::initializer_list<QWidget *>{m_redSpyDistance, m_redSpySize, m_redSpyGain, m_redSpySeed})
        chain.push_back(redSpy);
    for (const StarTrackerControls &star : m_starTracker)
        for (QWidget *control :
             std::initializer_list<QWidget *>{star.enabled, star.distance, star.size, star.gain, star.seed})
            chain.push_back(control);
    for (size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Connects each editor to the property it writes. The segmented controls write the data of the
// segment, which is the enumeration value, rather than its index; -1 means no segment and is not
// written.
void HiddenMarkerPropertiesWidget::connectEdits()
{
    connect(m_modeControl, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            editModelValue(P::ActiveMarkersMode, m_modeControl->itemData(index));
    });
    connect(m_scalingControl, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            editModelValue(P::CustomScalingMode, m_scalingControl->itemData(index));
    });
    connect(m_outputFrames, &OutputFramePickerWidget::outputFramesChanged, this,
            [this](const Bitvector &frames) { editModelValue(P::OutputFrames, QVariant::fromValue(frames)); });
    // The id is copied into the lambda under a new name because a structured binding cannot be
    // captured directly before C++20. Only a full check counts as true.
    for (const auto &[property, box] : m_checkBoxes) {
        connect(box, &QCheckBox::stateChanged, this,
                [this, id = property](int state) { editModelValue(id, state == Qt::Checked); });
    }
    for (const auto &[property, box] : m_spinBoxes) {
        const int id = property;
        // Both kinds of box sit in one map, and their common base has no valueChanged signal, so
        // the actual class decides which signal is connected.
        if (auto *fractional = qobject_cast<QDoubleSpinBox *>(box)) {
            connect(fractional, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                    [this, id](double value) { editModelValue(id, value); });
        } else if (auto *whole = qobject_cast<QSpinBox *>(box)) {
            connect(whole, qOverload<int>(&QSpinBox::valueChanged), this,
                    [this, id](int value) { editModelValue(id, value); });
        }
    }
}

void HiddenMarkerPropertiesWidget::setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition)
{
    // Stored before the refresh, because updatePropertyValue reads m_platform when it works out
    // how many output frames to show.
    m_platform = definition;
    refreshPropertyValue(P::FrameRateMultiplier);
}

void HiddenMarkerPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == P::ActiveMarkersMode) {
        // An invalid value selects no segment, yet visibility still gets a mode number, 0 in that
        // case.
        const int mode = hiddenMarkerEnumNumber<MarkersMode>(value, 3);
        const QSignalBlocker blocker(m_modeControl);
        m_modeControl->setCurrentIndex(value.isValid() ? hiddenMarkerSegmentOf<MarkersMode>(m_modeControl, mode) : -1);
        applyModeVisibility(mode, true);
    } else if (property == P::MarkersEnabled) {
        setCheckBoxValue(m_enabledEdit, value);
        // The mode comes from the model and not from the control; false leaves the visibility of
        // the enabled row as it is.
        applyModeVisibility(hiddenMarkerEnumNumber<MarkersMode>(modelValue(P::ActiveMarkersMode), 3), false);
    } else if (property == P::OutputFrames) {
        // A value of another type is shown as an empty selection.
        m_outputFrames->setOutputFrames(value.userType() == qMetaTypeId<Bitvector>() ? value.value<Bitvector>()
                                                                                     : Bitvector());
    } else if (property == P::FrameRateMultiplier) {
        // The picker is resized before the text is set, since updateFrameCountText reads the count
        // from the picker.
        m_outputFrames->resize(shownOutputFrameCount(value, m_platform.get(), "Hidden markers"));
        updateFrameCountText();
    } else if (property == P::BlackoutHidesMarkers || property == P::ClosedShutterMarkers) {
        setCheckBoxValue(m_checkBoxes[property], value);
    } else if (property == P::CustomImageFile) {
        // The text goes in first because updateFileControls decides by whether the field is empty.
        m_fileEdit->setText(value.toString());
        updateFileControls();
    } else if (property == P::CustomScalingMode) {
        const QSignalBlocker blocker(m_scalingControl);
        m_scalingControl->setCurrentIndex(
            value.isValid() ? hiddenMarkerSegmentOf<Vortan::ScaleMode>(
                                  m_scalingControl, hiddenMarkerEnumNumber<Vortan::ScaleMode>(value, 3))
                            : -1);
    } else if (property >= P::StarTrackerEnabled && property < P::StarTrackerEnabled + 3) {
        // The check box shows the value, then the other controls of that colour follow it. The
        // colour is the distance from the first id: StarTrackerEnabled + 2 gives 2, blue.
        setCheckBoxValue(m_checkBoxes[property], value);
        setStarTrackerColourEnabled(property - P::StarTrackerEnabled, value.toBool());
    } else if (const auto box = m_spinBoxes.find(property); box != m_spinBoxes.end()) {
        setSpinBoxValue(box->second, value);
    }
}

void HiddenMarkerPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property != P::ClosedShutterMarkers)
        return;
    // The flag is remembered because the lock or the container can change later, and
    // updateEnabledState then needs it without asking the model.
    m_closedShutterAllowed = flags.testFlag(AbstractPropertyModel::Enabled);
    m_closedShutterEdit->setEnabled(isFree() && m_closedShutterAllowed);
}

// Brings the panel in line with a newly set model: values first, then the one flag used here, then
// the actions of the two file buttons.
void HiddenMarkerPropertiesWidget::onModelChanged()
{
    // Each id from 0 to 30 occurs once. A property added to the model has to be added here too, or
    // it stays unread until the model reports a change.
    static const int order[] = {0,  8,  7,  1,  2,  3,  4,  5,  6,  9,  12, 15, 18, 21, 10, 13,
                                16, 19, 22, 11, 14, 17, 20, 23, 24, 25, 26, 27, 28, 29, 30};
    for (const int property : order)
        refreshPropertyValue(property);
    refreshPropertyFlags(P::ClosedShutterMarkers);

    // The actions of the previous model may still exist, and their changes must no longer reach
    // this panel.
    disconnect(m_browseActionConnection);
    disconnect(m_clearActionConnection);
    QAction *browse = propertyAction(P::BrowseAction);
    QAction *clear = propertyAction(P::ClearAction);
    m_browseButton->setDefaultAction(browse);
    m_clearButton->setDefaultAction(clear);
    // A button takes its action's enabled state on every change of the action; the lock and the
    // container's state still hold afterwards.
    if (browse)
        m_browseActionConnection = connect(browse, &QAction::changed, this, [this] { updateEnabledState(); });
    if (clear)
        m_clearActionConnection = connect(clear, &QAction::changed, this, [this] { updateEnabledState(); });
    // Setting a default action also gives the button the action's enabled state, so the panel's
    // own rules are applied once more at the end.
    updateEnabledState();
}

// Works from coarse to fine: first nearly everything is shown or hidden by whether there is a mode
// at all, then the sets of the single modes are narrowed down. For the RedSpy mode the first pass
// shows all three sets, and the later steps hide the custom and star tracker ones. Reversing the
// order would bring the hidden sets back.
void HiddenMarkerPropertiesWidget::applyModeVisibility(int mode, bool withEnabledRow)
{
    const bool any = mode != int(MarkersMode::None);
    // Only direct children: the contents of the custom section follow their parent and keep their
    // own state.
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // The mode row always stays so that a mode can be chosen, the enabled row is handled
        // separately below, and child windows such as popups must not be opened by this loop.
        if (child != m_modeLabel && child != m_modeControl && child != m_enabledLabel && child != m_enabledEdit &&
            !child->isWindow())
            child->setVisible(any);
    }
    if (withEnabledRow) {
        m_enabledLabel->setVisible(any);
        m_enabledEdit->setVisible(any);
    }
    const bool custom = mode == int(MarkersMode::CustomImage);
    const bool starTracker = mode == int(MarkersMode::StarTracker);
    const bool redSpy = mode == int(MarkersMode::RedSpy);
    m_customSection->setVisible(custom);
    for (const StarTrackerControls &star : m_starTracker)
        for (QWidget *control :
             std::initializer_list<QWidget *>{star.enabled, star.distance, star.size, star.gain, star.seed})
            control->setVisible(starTracker);
    for (QLabel *label : {m_starDistanceLabel, m_starSizeLabel, m_starGainLabel, m_starSeedLabel})
        label->setVisible(starTracker);
    for (int c = 0; c < 3; ++c) {
        m_customColourLabels[size_t(c)]->setVisible(custom);
        m_customGain[size_t(c)]->setVisible(custom);
    }
    m_customGainLabel->setVisible(custom);
    for (QWidget *control : std::initializer_list<QWidget *>{m_redSpyDistance, m_redSpySize, m_redSpyGain, m_redSpySeed,
                                                             m_redSpyDistanceLabel, m_redSpySizeLabel,
                                                             m_redSpyGainLabel, m_redSpySeedLabel})
        control->setVisible(redSpy);
}

// Called when the colour's check box value arrives and again from updateEnabledState. The lock is
// tested here as well, so a model update while locked cannot enable the controls.
void HiddenMarkerPropertiesWidget::setStarTrackerColourEnabled(int colour, bool on)
{
    // The seed follows the other three: with the settings locked or the container disabled it
    // is not editable either.
    const StarTrackerControls &star = m_starTracker[size_t(colour)];
    for (QWidget *control : std::initializer_list<QWidget *>{star.distance, star.size, star.gain, star.seed})
        control->setEnabled(on && isFree());
}

// These controls have no check box of their own, so the caller passes only the general state.
void HiddenMarkerPropertiesWidget::setRedSpyEnabled(bool on)
{
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_redSpyDistance, m_redSpySize, m_redSpyGain, m_redSpySeed})
        control->setEnabled(on && isFree());
}

// An unchanged state returns early; otherwise the single flag is stored first, as
// updateEnabledState works from the stored flags.
void HiddenMarkerPropertiesWidget::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    updateEnabledState();
}

void HiddenMarkerPropertiesWidget::setContainerDisabled(bool disabled)
{
    if (disabled == m_containerDisabled)
        return;
    m_containerDisabled = disabled;
    updateEnabledState();
}

// Recomputes the enabled state from the stored flags and the shown values, so it can be called at
// any time and in any order with the setters.
void HiddenMarkerPropertiesWidget::updateEnabledState()
{
    const bool free = isFree();
    // Depends on the container alone, so the markers can still be switched on and off while the
    // settings are locked.
    m_enabledEdit->setEnabled(!m_containerDisabled);
    for (QWidget *control : std::initializer_list<QWidget *>{m_modeControl, m_outputFrames, m_backgroundGain,
                                                             m_blackoutEdit, m_browseButton})
        control->setEnabled(free);
    m_closedShutterEdit->setEnabled(free && m_closedShutterAllowed);
    updateFileControls();
    for (int c = 0; c < 3; ++c) {
        QCheckBox *enabled = m_starTracker[size_t(c)].enabled;
        enabled->setEnabled(free);
        // Reads the check box rather than the model, so updatePropertyValue has to set the box
        // before this state is right.
        setStarTrackerColourEnabled(c, free && enabled->checkState() == Qt::Checked);
    }
    setRedSpyEnabled(free);
}

// Without a file there is nothing to scale, clear or dim, so these controls need both a free panel
// and a path. The browse button is left out on purpose of this rule: it is how the first file gets
// chosen, and updateEnabledState handles it.
void HiddenMarkerPropertiesWidget::updateFileControls()
{
    const bool on = isFree() && !m_fileEdit->text().isEmpty();
    for (QWidget *control : std::initializer_list<QWidget *>{m_fileEdit, m_scalingControl, m_clearButton})
        control->setEnabled(on);
    for (QSpinBox *gain : m_customGain)
        gain->setEnabled(on);
}

// The count is passed to translate so that a translation can pick the singular or plural form.
void HiddenMarkerPropertiesWidget::updateFrameCountText()
{
    m_frameCountLabel->setText(
        QCoreApplication::translate(hiddenMarkerContext, "on frame(s)", nullptr, int(m_outputFrames->count())));
}

// The labels of column 0 in both grids. A new row label has to be listed here, otherwise a long
// text in it is not counted in the common width.
std::vector<QLabel *> HiddenMarkerPropertiesWidget::labelColumn() const
{
    return {m_modeLabel,          m_enabledLabel,      m_backgroundGainLabel, m_blackoutLabel,
            m_closedShutterLabel, m_starDistanceLabel, m_starSizeLabel,       m_starGainLabel,
            m_starSeedLabel,      m_customGainLabel,   m_redSpyDistanceLabel, m_redSpySizeLabel,
            m_redSpyGainLabel,    m_redSpySeedLabel,   m_fileLabel,           m_scalingLabel};
}

// Hidden labels count too, so the width does not change with the mode. With hints of 80, 120 and
// 95 the result is 121, one more than the widest.
int HiddenMarkerPropertiesWidget::labelColumnWidth() const
{
    int width = 0;
    for (const QLabel *label : labelColumn())
        width = std::max(width, label->sizeHint().width());
    return width + 1;
}

// A host can pass a larger width than this panel needs, to line its labels up with those of other
// panels.
void HiddenMarkerPropertiesWidget::setLabelColumnWidth(int width)
{
    m_grid->setColumnMinimumWidth(0, width);
    m_customGrid->setColumnMinimumWidth(0, width);
}

AnchoredStackingOverlay *HiddenMarkerPropertiesWidget::createOverlay(QWidget *target) const
{
    auto *overlay = new AnchoredStackingOverlay(target);
    // The cast is needed because this method is const while the overlay takes a pointer it may
    // modify.
    overlay->setWatchedWidget(true, const_cast<HiddenMarkerPropertiesWidget *>(this), true);
    overlay->setWatchedWidget(false, m_starGainLabel, false);
    // Half the row spacing above and below places the edges midway between rows: a spacing of 6
    // gives margins of 3.
    const int half = m_grid->verticalSpacing() / 2;
    overlay->setAnchorMargins(QMargins(0, half, 0, half));
    return overlay;
}

void HiddenMarkerPropertiesWidget::retranslate()
{
    m_modeLabel->setText(hiddenMarkerText("Mode"));
    // The item index is looked up by mode, so the texts stay right even if the segments are added
    // in another order.
    for (const HiddenMarkerModeSegment &segment : hiddenMarkerModeSegments)
        m_modeControl->setItemText(hiddenMarkerSegmentOf<MarkersMode>(m_modeControl, int(segment.mode)),
                                   hiddenMarkerText(segment.text));
    for (const HiddenMarkerScaleSegment &segment : hiddenMarkerScaleSegments)
        m_scalingControl->setItemText(hiddenMarkerSegmentOf<Vortan::ScaleMode>(m_scalingControl, int(segment.mode)),
                                      hiddenMarkerText(segment.text));
    m_enabledLabel->setText(hiddenMarkerText("Enabled"));
    m_fileLabel->setText(hiddenMarkerText("File"));
    m_scalingLabel->setText(hiddenMarkerText("Scaling"));
    m_backgroundGainLabel->setText(hiddenMarkerText("Background Gain"));
    m_blackoutLabel->setText(hiddenMarkerText("Blackout Affects Markers"));
    m_closedShutterLabel->setText(hiddenMarkerText("Only Show When\nCamera Shutter Closed"));
    m_closedShutterEdit->setToolTip(
        hiddenMarkerText("Quent must be enabled and the shutter type set to global or rolling to show markers "
                         "outside the exposure period.\nThe readout time must be set for a rolling shutter, and the "
                         "phase may need to be adjusted to achieve correct performance."));
    m_starDistanceLabel->setText(hiddenMarkerText("Distance to Tracker"));
    m_starSizeLabel->setText(hiddenMarkerText("Marker Size Scaler"));
    m_starGainLabel->setText(hiddenMarkerText("Marker Gain"));
    m_starSeedLabel->setText(hiddenMarkerText("Marker Seed"));
    m_customGainLabel->setText(hiddenMarkerText("Marker Gain"));
    m_redSpyDistanceLabel->setText(hiddenMarkerText("Max. distance to Tracker"));
    m_redSpySizeLabel->setText(hiddenMarkerText("Marker Size Scaler"));
    m_redSpyGainLabel->setText(hiddenMarkerText("Marker Gain"));
    m_redSpySeedLabel->setText(hiddenMarkerText("Marker Seed"));
    for (int c = 0; c < 3; ++c) {
        const QString name = colourChannelName(hiddenMarkerColours[c]);
        m_starTracker[size_t(c)].enabled->setText(name);
        m_customColourLabels[size_t(c)]->setText(name);
    }
    updateFrameCountText();
    // Runs after the label texts are set, because the width comes from their size hints; the 1
    // that labelColumnWidth adds is taken off again. A width given earlier through
    // setLabelColumnWidth is replaced by this one.
    setLabelColumnWidth(labelColumnWidth() - 1);
    adjustSize();
}
