/*
 * Shows the stored frames, lets the user select one or put it out as the test pattern, and edits
 * the properties of the selected frame. Edits leave through setModelValue and editModelValue; the
 * model's values and flags arrive in updatePropertyValue and updatePropertyFlags. Those set the
 * editing controls with signals blocked, so that showing a value is not taken for an edit.
 * Segments carry the model's value as item data, and values, edits and translations all go by that
 * data, not by position. The property model is to be bound through setFramePropertyModel, which
 * also gives the frame's buttons their actions.
 */
#include "video_panels/FrameStoreWidget.h"

#include "video_panels/FrameUserNumberArrayWidget.h"
#include "video_panels/SegmentNumbers.h"
#include "widgets/presets/FrameStoreArrayWidget.h"

#include "models/FrameStoreModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/Popover.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/SpectrelTargets.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSize>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// These arrays give the order of the segments on screen, which is not the order of the numbers:
// scaling runs 1:1 (0), Stretch (3), Fit (1), Fill (2).
constexpr int frameStoreScalingModes[] = {0, 3, 1, 2};
constexpr HdrFormat frameStoreHdrFormats[] = {HdrFormat::FromInput, HdrFormat::Sdr, HdrFormat::Pq, HdrFormat::Hlg};
constexpr Spectrel::RgbTargets frameStoreColourSpaces[] = {Spectrel::RgbTargets::Rec2020, Spectrel::RgbTargets::DciP3,
                                                           Spectrel::RgbTargets::Rec709, Spectrel::RgbTargets::AcesCg};

QLabel *frameStoreLabel(QWidget *parent, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto *label = new QLabel(parent);
    label->setAlignment(alignment);
    return label;
}

// Only numbers from 0 up to Hlg are cast; a missing, negative or larger number gives Unknown. Hlg
// has to remain the highest format, or the bound here must move with it.
HdrFormat frameStoreHdrFormatOf(const QVariant &value)
{
    const std::optional<qlonglong> number = segmentNumberOf(value);
    return number && *number >= 0 && *number <= qlonglong(HdrFormat::Hlg) ? HdrFormat(*number) : HdrFormat::Unknown;
}

// The same check for colour spaces, with AcesAp1 as the upper bound and Custom for everything
// outside it. The range is wider than the four spaces on offer, so a value can be valid without
// having a segment.
Spectrel::RgbTargets frameStoreColourSpaceOf(const QVariant &value)
{
    const std::optional<qlonglong> number = segmentNumberOf(value);
    return number && *number >= 0 && *number <= qlonglong(Spectrel::RgbTargets::AcesAp1) ? Spectrel::RgbTargets(*number)
                                                                                         : Spectrel::RgbTargets::Custom;
}

// The exact type is tested first, so an empty optional stays empty; other kinds of value are left
// to the common conversion.
std::optional<FrameId> frameStoreFrameOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<std::optional<FrameId>>())
        return value.value<std::optional<FrameId>>();
    return PropertyValues::frameOf(value);
}

} // namespace

// Builds the frame list, the row of store actions and the form for the selected frame, then fills
// the controls, and connects their signals last, so that filling them writes nothing.
FrameStoreWidget::FrameStoreWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent)
    : TranslatableWidget(parent), m_configuration(configuration)
{
    // Without a configuration no feature counts as present: the list is made without alpha and the
    // format control gets no segments.
    const quint64 features = configuration ? configuration->definition()->features : 0;
    auto *outer = new QVBoxLayout(this);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMinimumHeight(int(dpiScaled(200)));
    m_frameArray = new FrameStoreArrayWidget(0, (features & PlatformFeature::FrameAlpha) != 0, m_scrollArea);
    m_scrollArea->setWidget(m_frameArray);
    outer->addWidget(m_scrollArea);

    auto *storeRow = new QHBoxLayout();
    storeRow->addStretch(1);
    m_exportAllButton = new VortanToolButton(this);
    m_browseButton = new VortanToolButton(this);
    m_videoSnapshotButton = new VortanToolButton(this);
    storeRow->addWidget(m_exportAllButton);
    storeRow->addWidget(m_browseButton);
    storeRow->addWidget(m_videoSnapshotButton);
    outer->addLayout(storeRow);

    // All fields of the selected frame sit in this one widget, so a missing selection can disable
    // them together.
    m_propertyArea = new QWidget(this);
    m_grid = new QGridLayout(m_propertyArea);
    m_nameLabel = frameStoreLabel(m_propertyArea);
    m_nameEdit = new QLineEdit(m_propertyArea);
    m_grid->addWidget(m_nameLabel, 0, 0);
    m_grid->addWidget(m_nameEdit, 0, 1);
    m_resolutionLabel = frameStoreLabel(m_propertyArea);
    m_resolutionValue = new QLabel(m_propertyArea);
    m_grid->addWidget(m_resolutionLabel, 1, 0);
    m_grid->addWidget(m_resolutionValue, 1, 1);
    auto *frameRow = new QHBoxLayout();
    m_exportButton = new VortanToolButton(m_propertyArea);
    m_removeButton = new VortanToolButton(m_propertyArea);
    frameRow->addWidget(m_exportButton);
    frameRow->addWidget(m_removeButton);
    frameRow->addStretch(1);
    m_grid->addLayout(frameRow, 2, 1);
    m_scalingLabel = frameStoreLabel(m_propertyArea);
    m_scalingControl = new SegmentedControl(m_propertyArea);
    m_grid->addWidget(m_scalingLabel, 3, 0);
    m_grid->addWidget(m_scalingControl, 3, 1, Qt::AlignLeft);
    m_alphaLabel = frameStoreLabel(m_propertyArea);
    m_alphaControl = new SegmentedControl(m_propertyArea);
    m_grid->addWidget(m_alphaLabel, 4, 0);
    m_grid->addWidget(m_alphaControl, 4, 1, Qt::AlignLeft);
    m_formatLabel = frameStoreLabel(m_propertyArea);
    m_formatControl = new SegmentedControl(m_propertyArea);
    m_grid->addWidget(m_formatLabel, 5, 0);
    m_grid->addWidget(m_formatControl, 5, 1, Qt::AlignLeft);
    m_pqOverrideLabel = frameStoreLabel(m_propertyArea);
    auto *pqRow = new QHBoxLayout();
    m_pqOverrideCheckBox = new QCheckBox(m_propertyArea);
    m_maxCllSpinBox = new QSpinBox(m_propertyArea);
    pqRow->addWidget(m_pqOverrideCheckBox);
    pqRow->addWidget(m_maxCllSpinBox);
    pqRow->addStretch(1);
    m_grid->addWidget(m_pqOverrideLabel, 6, 0);
    m_grid->addLayout(pqRow, 6, 1);
    // Aligned to the top because its cell holds two controls, one above the other.
    m_colourSpaceLabel = frameStoreLabel(m_propertyArea, Qt::AlignRight | Qt::AlignTop);
    auto *colourSpaceColumn = new QVBoxLayout();
    m_colourSpaceControl = new SegmentedControl(m_propertyArea);
    m_nativeCheckBox = new QCheckBox(m_propertyArea);
    colourSpaceColumn->addWidget(m_colourSpaceControl, 0, Qt::AlignLeft);
    colourSpaceColumn->addWidget(m_nativeCheckBox);
    m_grid->addWidget(m_colourSpaceLabel, 7, 0);
    m_grid->addLayout(colourSpaceColumn, 7, 1);
    m_userNumberLabel = frameStoreLabel(m_propertyArea);
    m_userNumberButton = new QToolButton(m_propertyArea);
    m_grid->addWidget(m_userNumberLabel, 8, 0);
    m_grid->addWidget(m_userNumberButton, 8, 1, 1, 2);
    outer->addWidget(m_propertyArea);
    outer->addStretch(1);

    // The texts stay empty here and are set in retranslate, which finds each segment by its mode
    // number.
    for (const int mode : frameStoreScalingModes)
        m_scalingControl->addItem(QString(), mode);
    // The data are plain booleans; updateAlphaFormatTexts and the value update look them up as
    // such.
    m_alphaControl->addItem(QString(), false);
    m_alphaControl->addItem(QString(), true);
    // A platform without HDR keeps an empty format control; the loops and lookups over its
    // segments then simply find nothing.
    if (features & PlatformFeature::Hdr) {
        for (const HdrFormat format : frameStoreHdrFormats)
            addHdrFormatItem(int(format));
    }
    // The box clamps to this range, so a stored 0 is shown as 1 and 20000 as 10000. The signal is
    // blocked while a model value is shown, so the clamped number is not written back.
    m_maxCllSpinBox->setRange(1, 10000);
    m_maxCllSpinBox->setSuffix(QStringLiteral("Nits"));
    // A value is sent when typing ends or a step is taken, not one per keystroke.
    m_maxCllSpinBox->setKeyboardTracking(false);
    for (const Spectrel::RgbTargets target : frameStoreColourSpaces)
        m_colourSpaceControl->addItem(colourSpaceTargetName(target), int(target));

    // The store is reached through another interface, and the cast gives null when the object is
    // no item model.
    if (configuration)
        m_frameArray->setModel(dynamic_cast<QAbstractItemModel *>(configuration->frameStoreModel()));
    // These three actions belong to the store as a whole and come from the model class, so they
    // need no bound frame, unlike the export and remove buttons in the form.
    m_exportAllButton->setDefaultAction(ItemModels::FrameStoreModel::exportAllAction());
    m_browseButton->setDefaultAction(ItemModels::FrameStoreModel::browseAction());
    m_videoSnapshotButton->setDefaultAction(ItemModels::FrameStoreModel::videoSnapshotAction());
    // Each call places the second widget after the first, so the chain is built from front to
    // back. It leads from the store's buttons straight to those of the selected frame.
    setTabOrder(m_exportAllButton, m_browseButton);
    setTabOrder(m_browseButton, m_videoSnapshotButton);
    setTabOrder(m_videoSnapshotButton, m_exportButton);
    setTabOrder(m_exportButton, m_removeButton);

    connect(m_frameArray, &FrameStoreArrayWidget::frameSelected, this, &FrameStoreWidget::selectFrame);
    connect(m_frameArray, &FrameStoreArrayWidget::frameToggled, this, &FrameStoreWidget::toggleFrame);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &FrameStoreWidget::writeName);
    connect(m_scalingControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { writeSegment(ScalingModeProperty, m_scalingControl, index); });
    connect(m_alphaControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { writeSegment(AlphaEnabledProperty, m_alphaControl, index); });
    connect(m_formatControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { writeSegment(FormatProperty, m_formatControl, index); });
    connect(m_colourSpaceControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { writeSegment(ColourSpaceProperty, m_colourSpaceControl, index); });
    connect(m_pqOverrideCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { editModelValue(PqOverrideProperty, on); });
    connect(m_maxCllSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { editModelValue(PqMaxCllProperty, value); });
    connect(m_nativeCheckBox, &QCheckBox::stateChanged, this,
            [this](int state) { editModelValue(NativeColourSpaceProperty, state != Qt::Unchecked); });
    connect(m_userNumberButton, &QToolButton::clicked, this, &FrameStoreWidget::showUserNumberPicker);
}

// The search covers the whole tree below the panel, so controls nested in the property area are
// disconnected as well. The popover is closed after that, when nothing the children send can
// arrive here any more.
FrameStoreWidget::~FrameStoreWidget()
{
    // An edit that finishes while the children go (a focused name edit) must not reach a panel
    // that is half destroyed.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    m_popover.close();
}

// The model is bound first, because the actions asked for next are those of the bound model: 0 for
// the export button and 1 for the remove button.
void FrameStoreWidget::setFramePropertyModel(AbstractPropertyModel *model)
{
    setModel(model);
    m_exportButton->setDefaultAction(propertyAction(0));
    m_removeButton->setDefaultAction(propertyAction(1));
}

// Reads everything again by number. A property newly handled in updatePropertyValue or
// updatePropertyFlags has to be added to the matching list, or it will be missed here. Values come
// before flags, so where both set the same control, the flags have the last word.
void FrameStoreWidget::refreshAllProperties()
{
    if (!model())
        return;
    for (const int property : {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        refreshPropertyValue(property);
    for (const int property : {3, 5, 8, 10, 11, 12})
        refreshPropertyFlags(property);
}

QString FrameStoreWidget::resolutionText(const QSize &size)
{
    // The numbered places let a translation change the order or the sign between width and height.
    return tr("%1 x %2").arg(size.width()).arg(size.height());
}

void FrameStoreWidget::selectFrame(FrameId id)
{
    // The id is wrapped in an optional, the type that frameStoreFrameOf tests for first, in which
    // an empty value means no frame.
    setModelValue(SelectedFrameProperty, QVariant::fromValue(std::optional<FrameId>(id)));
}

// A click on the frame already chosen as test pattern switches the pattern on or off; a click on
// another one only changes the frame. With frame 7 chosen and on, clicking 7 turns it off, while
// clicking 9 writes 9 and leaves the switch alone.
void FrameStoreWidget::toggleFrame(FrameId id)
{
    // While actions are not allowed the attempt is only reported, and neither property is written.
    if (!m_actionsAllowed) {
        emit disabledActionAttempt();
        return;
    }
    const std::optional<FrameId> shown = frameStoreFrameOf(modelValue(TestPatternFrameProperty));
    if (shown && *shown == id) {
        setModelValue(TestPatternEnabledProperty, !modelValue(TestPatternEnabledProperty).toBool());
        return;
    }
    setModelValue(TestPatternFrameProperty, QVariant::fromValue(std::optional<FrameId>(id)));
}

// An empty text is never written. This matters for generated names, which showName puts in the
// placeholder with the edit left empty: leaving such a field untouched must not store a name.
void FrameStoreWidget::writeName()
{
    const QString text = m_nameEdit->text();
    // Editing also finishes when the edit merely loses focus: only a changed name is an edit.
    if (text.isEmpty() || text == modelValue(NameProperty).toString())
        return;
    editModelValue(NameProperty, text);
}

// Choosing a number ends the picking, so the popover closes as soon as the value has been handed
// over.
void FrameStoreWidget::writeUserNumber(uint number)
{
    setModelValue(UserNumberProperty, int(number));
    m_popover.close();
}

void FrameStoreWidget::showUserNumberPicker()
{
    // The grid is built on first use and kept for later openings. Between openings showUserNumber
    // keeps its current number up to date, so it only has to be set here once. It belongs to the
    // panel and stays hidden until the popover has it.
    if (!m_userNumberGrid) {
        m_userNumberGrid = new FrameUserNumberArrayWidget(this);
        if (m_configuration)
            m_userNumberGrid->setModel(dynamic_cast<QAbstractItemModel *>(m_configuration->frameUserNumberModel()));
        m_userNumberGrid->setCurrentUserNumber(modelValue(UserNumberProperty).toInt());
        m_userNumberGrid->hide();
        connect(m_userNumberGrid, &FrameUserNumberArrayWidget::userNumberSelected, this,
                &FrameStoreWidget::writeUserNumber);
    }
    // The button's geometry is in the coordinates of its parent, so that parent has to be passed
    // along with it.
    m_popover = Popover::show(m_userNumberGrid, m_userNumberButton->parentWidget(), m_userNumberButton->geometry(),
                              Qt::BottomEdge, true);
    // The grid was hidden explicitly when it was made, and a widget hidden that way needs an
    // explicit show.
    m_userNumberGrid->show();
}

void FrameStoreWidget::writeSegment(int property, SegmentedControl *control, int index)
{
    // A refused edit is read back, so the control shows the model's segment again.
    editModelValue(property, control->itemData(index));
}

void FrameStoreWidget::addHdrFormatItem(int format)
{
    // The data hold the enum type itself, not an int as in the scaling and colour space controls,
    // so an edit writes an HdrFormat.
    m_formatControl->addItem(transferFunctionName(HdrFormat(format)), QVariant::fromValue(HdrFormat(format)));
}

// Colour depth changes only the segment without alpha, from 8 to 10 bits; with alpha it is 8 bits
// in either case. A segment that is not found is skipped.
void FrameStoreWidget::updateAlphaFormatTexts(bool deepColour)
{
    const int without = m_alphaControl->findData(false);
    if (without >= 0)
        m_alphaControl->setItemText(without, deepColour ? tr("10-bit without alpha") : tr("8-bit without alpha"));
    const int with = m_alphaControl->findData(true);
    if (with >= 0)
        m_alphaControl->setItemText(with, tr("8-bit with alpha"));
}

// The hint explains why the control is disabled, so it is cleared once the control can be used.
void FrameStoreWidget::updateFormatToolTip(bool enabled)
{
    m_formatControl->setToolTip(enabled ? QString() : tr("Input format will be used if alpha is enabled"));
}

// A generated name appears as a placeholder, so typing starts from an empty field; a name given by
// the user is editable text. The other of the two is cleared each time, or the old name would
// remain when the selection changes from one kind to the other.
void FrameStoreWidget::showName(const QString &name, AbstractPropertyModel::Flags flags)
{
    const QSignalBlocker blocker(m_nameEdit);
    if (int(flags) & GeneratedNameFlag) {
        m_nameEdit->setText(QString());
        m_nameEdit->setPlaceholderText(name);
    } else {
        m_nameEdit->setText(name);
        m_nameEdit->setPlaceholderText(QString());
    }
}

// Reads the number from the model and shows it on the button, with an empty text for 0 and below
// as well. The grid exists only after the picker has been opened once.
void FrameStoreWidget::showUserNumber()
{
    const int number = modelValue(UserNumberProperty).toInt();
    // A frame without a user number carries the largest int: it shows none.
    m_userNumberButton->setText(number == INT_MAX || number <= 0 ? QString() : QString::number(number));
    if (m_userNumberGrid)
        m_userNumberGrid->setCurrentUserNumber(number);
}

void FrameStoreWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case VariantProperty:
        // The frames live in a scroll area: hiding the array alone would leave an empty box.
        m_scrollArea->setVisible(!value.toBool());
        break;
    case TestPatternEnabledProperty:
        // Switching the pattern on or off and choosing its frame are separate properties, so the
        // list keeps its active frame while the pattern is off.
        m_frameArray->setEnabledFlag(value.toBool());
        break;
    case TestPatternFrameProperty: {
        const QSignalBlocker blocker(m_frameArray);
        m_frameArray->setActiveFrame(frameStoreFrameOf(value));
        break;
    }
    case SelectedFrameProperty: {
        const std::optional<FrameId> frame = frameStoreFrameOf(value);
        {
            // Blocked so that marking the model's frame does not come back through selectFrame as
            // a new selection.
            const QSignalBlocker blocker(m_frameArray);
            m_frameArray->setSelectedFrame(frame);
        }
        // With no frame selected there is nothing to edit, so the whole form is disabled.
        m_propertyArea->setEnabled(frame.has_value());
        break;
    }
    case NameProperty:
        // How a name is shown depends on its flags too, so they are fetched with the value; the
        // flags update fetches the value in turn.
        showName(value.toString(), propertyFlags(NameProperty));
        break;
    case ResolutionProperty:
        m_resolutionValue->setText(resolutionText(value.toSize()));
        break;
    case DeepColourProperty:
        updateAlphaFormatTexts(value.toBool());
        break;
    case FormatProperty: {
        const QSignalBlocker blocker(m_formatControl);
        // The lookup goes by number, since the model's value need not have the same type as the
        // segment's data.
        m_formatControl->setCurrentIndex(findSegmentNumber(m_formatControl, value));
        break;
    }
    case ScalingModeProperty: {
        const QSignalBlocker blocker(m_scalingControl);
        m_scalingControl->setCurrentIndex(findSegmentNumber(m_scalingControl, value));
        break;
    }
    case ColourSpaceProperty: {
        const QSignalBlocker blocker(m_colourSpaceControl);
        m_colourSpaceControl->setCurrentIndex(findSegmentNumber(m_colourSpaceControl, value));
        break;
    }
    case AlphaEnabledProperty: {
        const QSignalBlocker blocker(m_alphaControl);
        // Turned into a boolean first, to match the data of the two segments.
        m_alphaControl->setCurrentIndex(findSegmentNumber(m_alphaControl, value.toBool()));
        break;
    }
    case PqOverrideProperty: {
        const QSignalBlocker blocker(m_pqOverrideCheckBox);
        m_pqOverrideCheckBox->setChecked(value.toBool());
        break;
    }
    case NativeColourSpaceProperty: {
        const QSignalBlocker blocker(m_nativeCheckBox);
        m_nativeCheckBox->setChecked(value.toBool());
        break;
    }
    case PqMaxCllProperty: {
        const QSignalBlocker blocker(m_maxCllSpinBox);
        m_maxCllSpinBox->setValue(value.toInt());
        break;
    }
    case UserNumberProperty:
        showUserNumber();
        break;
    default:
        break;
    }
}

void FrameStoreWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    // Applies the Visible flag to each widget given, and the Enabled flag only on request. The
    // scaling row does not ask for it, so there the flag has no effect.
    const auto apply = [visible, enabled](std::initializer_list<QWidget *> widgets, bool setEnabled) {
        for (QWidget *widget : widgets) {
            widget->setVisible(visible);
            if (setEnabled)
                widget->setEnabled(enabled);
        }
    };
    switch (property) {
    case SelectedFrameProperty:
        // The variant property's value sets this visibility as well; whichever update comes last
        // stands.
        m_scrollArea->setVisible(visible);
        break;
    case NameProperty:
        // The name field stays on screen: a property that is not visible only disables it. The
        // name is shown again because the generated flag may have changed with the others.
        m_nameEdit->setEnabled(visible);
        showName(modelValue(NameProperty).toString(), flags);
        break;
    case ResolutionProperty:
        // Only the value is hidden here; its label stays.
        m_resolutionValue->setVisible(visible);
        break;
    case FormatProperty:
        // The label is enabled and disabled along with its control, so the row reads as one.
        apply({m_formatLabel, m_formatControl}, true);
        updateFormatToolTip(enabled);
        break;
    case ScalingModeProperty:
        apply({m_scalingLabel, m_scalingControl}, false);
        break;
    case AlphaEnabledProperty:
        apply({m_alphaLabel, m_alphaControl}, true);
        break;
    case PqOverrideProperty:
        apply({m_pqOverrideLabel, m_pqOverrideCheckBox}, true);
        break;
    case PqMaxCllProperty:
        // The limit follows the flags of its own property, so it can be hidden or disabled apart
        // from the check box beside it.
        apply({m_maxCllSpinBox}, true);
        break;
    default:
        break;
    }
}

// Sets every text in the current language, including those that depend on the model: the
// resolution, the alpha segments and the format hint. The column width comes last, as it is
// measured from a text set above.
void FrameStoreWidget::retranslate()
{
    m_nameLabel->setText(tr("Name"));
    m_resolutionLabel->setText(tr("Resolution"));
    m_scalingLabel->setText(tr("Scaling Mode"));
    m_alphaLabel->setText(tr("Enable Alpha"));
    m_formatLabel->setText(tr("Format"));
    m_pqOverrideLabel->setText(tr("PQ MaxCLL Override"));
    // The label in the first column already names this box.
    m_pqOverrideCheckBox->setText(QString());
    m_colourSpaceLabel->setText(tr("Colour Space"));
    m_userNumberLabel->setText(tr("User Number"));
    m_nativeCheckBox->setText(tr("Use native colour space"));
    // Format names are made again from each segment's data, so this works for however many formats
    // the platform offers.
    for (int index = 0; index < m_formatControl->count(); ++index)
        m_formatControl->setItemText(index,
                                     transferFunctionName(frameStoreHdrFormatOf(m_formatControl->itemData(index))));
    const std::pair<int, QString> scalingTexts[] = {
        {0, tr("1:1")}, {3, tr("Stretch")}, {1, tr("Fit")}, {2, tr("Fill")}};
    for (const auto &[mode, text] : scalingTexts) {
        const int index = m_scalingControl->findData(mode);
        if (index >= 0)
            m_scalingControl->setItemText(index, text);
    }
    for (int index = 0; index < m_colourSpaceControl->count(); ++index)
        m_colourSpaceControl->setItemText(
            index, colourSpaceTargetName(frameStoreColourSpaceOf(m_colourSpaceControl->itemData(index))));
    if (model())
        m_resolutionValue->setText(resolutionText(modelValue(ResolutionProperty).toSize()));
    updateAlphaFormatTexts(modelValue(DeepColourProperty).toBool());
    updateFormatToolTip(propertyFlags(FormatProperty).testFlag(AbstractPropertyModel::Enabled));
    // The label column is kept at least as wide as the PQ label. That row can be hidden, and a
    // hidden label no longer counts in the grid, so without the minimum the column could shift
    // whenever the row comes or goes.
    m_grid->setColumnMinimumWidth(0,
                                  QFontMetrics(m_pqOverrideLabel->font()).horizontalAdvance(m_pqOverrideLabel->text()));
}
