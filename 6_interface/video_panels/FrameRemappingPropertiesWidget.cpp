/*
 * Shows and edits what each output frame displays when the output runs at a multiple of the input
 * rate. The section passes its model on to the list, the list turns the multiplier into a number
 * of rows, and each new row gets first its index and then the model. A row builds its property ids
 * from that index, writes edits under them and ignores updates meant for other rows. Updates from
 * the model set the type and offset controls with signals blocked, so showing a value does not
 * write it again.
 */
#include "video_panels/FrameRemappingPropertiesWidget.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "video_panels/OutputFrameCount.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/SegmentedControl.h"
#include "widgets/controls/ColourButton.h"
#include "widgets/controls/ColourPickerShow.h"

#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>

#include <algorithm>
#include <optional>

namespace {

// The three families are single bits above the low byte, so an id is the family or'ed with the
// frame index. For frame 3 the type is 0x203, the offset 0x403 and the colour 0x803. A new family
// needs a free bit of its own, because updatePropertyValue tests the bits one by one.
enum FrameRemappingProperty {
    RemappingMultiplierProperty = 23,
    RemappingEnabledProperty = 24,
    RemappingWarningProperty = 53,
    RemappingTypeFamily = 0x200,
    RemappingOffsetFamily = 0x400,
    RemappingColourFamily = 0x800,
};

// The stored frame types; the model carries them as int.
constexpr int RemappingVideoType = 0;
constexpr int RemappingColourType = 1;

// Largest offset per axis in either direction; the spin boxes clamp to it.
constexpr int RemappingOffsetLimit = 4095;

// Looks the text up in the translation context "FrameRemappingWidget", which is given by hand
// here, so renaming the class does not change the lookup.
QString remappingRowText(const char *text)
{
    return QCoreApplication::translate("FrameRemappingWidget", text);
}

} // namespace

// The widgets must exist before they are laid out, and retranslate comes last because it finds the
// type segments by their data.
FrameRemappingWidget::FrameRemappingWidget(QWidget *parent) : TranslatableWidget(parent)
{
    createWidgets();
    layoutWidgets();
    retranslate();
}

void FrameRemappingWidget::createWidgets()
{
    m_indexLabel = new QLabel;
    // A fixed width for two digits keeps the type controls of all rows in one column, whether the
    // number is 9 or 10.
    m_indexLabel->setFixedWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("99")));
    m_indexLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_typeControl = new SegmentedControl;
    m_typeControl->setObjectName(QStringLiteral("frameRemappingTypeControl"));
    // The segments start without text and are known by their data; retranslate fills in the texts.
    // They are added before the signal is connected, so building the control writes nothing.
    m_typeControl->addItem(QString(), RemappingVideoType);
    m_typeControl->addItem(QString(), RemappingColourType);
    // A negative segment means that none is chosen, and a row without an index has no property to
    // write. Choosing Colour in row 2 writes 1 to 0x202.
    connect(m_typeControl, &SegmentedControl::currentIndexChanged, this, [this](int segment) {
        if (segment >= 0 && m_index != NoIndex)
            editModelValue(int(m_index) | RemappingTypeFamily, m_typeControl->itemData(segment).toInt());
    });

    m_xSpinBox = new QSpinBox;
    m_ySpinBox = new QSpinBox;
    for (QSpinBox *box : {m_xSpinBox, m_ySpinBox}) {
        box->setRange(-RemappingOffsetLimit, RemappingOffsetLimit);
        // One write per finished edit: typing 120 must not move the frame by 1 and 12 first.
        box->setKeyboardTracking(false);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this] { writeOffset(); });
    }
    m_xSpinBox->setObjectName(QStringLiteral("xOffsetSpinBox"));
    m_ySpinBox->setObjectName(QStringLiteral("yOffsetSpinBox"));

    m_offsetLabel = new QLabel;

    m_colourButton = new ColourButton(nullptr);
    m_colourButton->setObjectName(QStringLiteral("frameColourButton"));
    connect(m_colourButton, &QPushButton::clicked, this, [this] { openColourPicker(); });
}

void FrameRemappingWidget::layoutWidgets()
{
    m_offsetPage = new QWidget;
    auto *offsetLayout = new QHBoxLayout(m_offsetPage);
    offsetLayout->setContentsMargins(0, 0, 0, 0);
    offsetLayout->addWidget(new QLabel(QStringLiteral("X")));
    offsetLayout->addWidget(m_xSpinBox);
    offsetLayout->addWidget(new QLabel(QStringLiteral("Y")));
    offsetLayout->addWidget(m_ySpinBox);
    offsetLayout->addWidget(m_offsetLabel, 1);

    m_colourPage = new QWidget;
    auto *colourLayout = new QHBoxLayout(m_colourPage);
    colourLayout->setContentsMargins(0, 0, 0, 0);
    colourLayout->addWidget(m_colourButton);
    colourLayout->addStretch(1);

    m_pages = new QStackedWidget;
    m_pages->addWidget(m_offsetPage);
    m_pages->addWidget(m_colourPage);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_indexLabel);
    row->addWidget(m_typeControl);
    row->addWidget(m_pages, 1);
}

// Only stores the index and shows it, counted from 1. The values are not fetched again, so the
// index has to be set before the model is bound.
void FrameRemappingWidget::setIndex(uint32_t index)
{
    m_index = index;
    m_indexLabel->setNum(int(index + 1));
}

// Both axes live in one property, so a change of either box writes the whole point, with the other
// axis as it is shown now. In row 2, with X changed to 120 and Y at 5, the point (120, 5) goes to
// 0x402.
void FrameRemappingWidget::writeOffset()
{
    if (m_index != NoIndex)
        editModelValue(int(m_index) | RemappingOffsetFamily, QPoint(m_xSpinBox->value(), m_ySpinBox->value()));
}

void FrameRemappingWidget::openColourPicker()
{
    // The shared picker may outlive the row.
    const QPointer<FrameRemappingWidget> row(this);
    // The handle is kept so that setColour can pass later colours from the model to a picker that
    // is still open. The callback reads the index when a colour is picked, not when the picker
    // opens.
    m_popover = showColourPicker(m_colourButton, Qt::BottomEdge,
                                 [row](const QRgba64 &colour) {
                                     if (row && row->m_index != NoIndex)
                                         row->setModelValue(int(row->m_index) | RemappingColourFamily,
                                                            colourFromRgba64(colour));
                                 },
                                 {}, {});
}

void FrameRemappingWidget::updatePropertyValue(int property, const QVariant &value)
{
    // Rows share one model, so the low byte decides whether an update belongs here. Plain ids can
    // match it too: 24, the enable property, passes this test in row 24, but it carries none of
    // the family bits and falls through below.
    if (m_index == NoIndex || uint32_t(property & 0xFF) != m_index || !value.isValid())
        return;
    if (property & RemappingTypeFamily) {
        bool ok = false;
        const int type = value.toInt(&ok);
        // A value that is no number is shown as video.
        setType(ok ? type : RemappingVideoType);
    } else if (property & RemappingOffsetFamily) {
        setVideoOffset(value.toPoint());
    } else if (property & RemappingColourFamily) {
        setColour(value.canConvert<QColor>() ? value.value<QColor>() : QColor());
    }
}

void FrameRemappingWidget::setType(int type)
{
    {
        // Without the blocker, showing the model's type would be taken for a choice by the user
        // and written back.
        const QSignalBlocker blocker(m_typeControl);
        m_typeControl->setCurrentIndex(m_typeControl->findData(type));
    }
    // A type that is neither video nor colour leaves the current page in place.
    if (type == RemappingVideoType)
        m_pages->setCurrentWidget(m_offsetPage);
    else if (type == RemappingColourType)
        m_pages->setCurrentWidget(m_colourPage);
}

void FrameRemappingWidget::setVideoOffset(const QPoint &offset)
{
    // Both boxes are blocked before either is set. Otherwise setting X would call writeOffset
    // while Y still held the old value, and a mixed point would reach the model. Values beyond the
    // range are shown clamped, 5000 as 4095, without changing the model.
    const QSignalBlocker blockX(m_xSpinBox);
    const QSignalBlocker blockY(m_ySpinBox);
    m_xSpinBox->setValue(offset.x());
    m_ySpinBox->setValue(offset.y());
}

void FrameRemappingWidget::setColour(const QColor &colour)
{
    // A value that is no colour shows the plain button, not black.
    if (!colour.isValid()) {
        m_colourButton->setColour(std::nullopt);
        return;
    }
    const QRgba64 rgba = colour.rgba64();
    m_colourButton->setColour(rgba);
    // The cast gives null when the popover holds no colour picker, and then only the button
    // changes.
    if (auto *picker = qobject_cast<ColourPickerWidget *>(m_popover.content()))
        picker->setColour(rgba);
}

void FrameRemappingWidget::onModelChanged()
{
    // A row without an index has no ids to ask for, and a row that loses its model keeps its last
    // values.
    if (!model() || m_index == NoIndex)
        return;
    refreshPropertyValue(int(m_index) | RemappingTypeFamily);
    refreshPropertyValue(int(m_index) | RemappingOffsetFamily);
    refreshPropertyValue(int(m_index) | RemappingColourFamily);
}

void FrameRemappingWidget::retranslate()
{
    m_typeControl->setItemText(m_typeControl->findData(RemappingVideoType), remappingRowText("Video"));
    m_typeControl->setItemText(m_typeControl->findData(RemappingColourType), remappingRowText("Colour"));
    m_offsetLabel->setText(remappingRowText("offset"));
}

FrameRemappingWidgetArray::FrameRemappingWidgetArray(QWidget *parent) : TranslatableWidget(parent) { }

void FrameRemappingWidgetArray::setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition)
{
    // The platform's limit enters the row count, so the current multiplier is evaluated again with
    // the new definition.
    m_platform = definition;
    if (model())
        refreshPropertyValue(RemappingMultiplierProperty);
}

void FrameRemappingWidgetArray::updatePropertyValue(int property, const QVariant &value)
{
    if (property == RemappingMultiplierProperty)
        resize(shownOutputFrameCount(value, m_platform.get(), "Frame remapping"));
}

void FrameRemappingWidgetArray::onModelChanged()
{
    if (model())
        refreshPropertyValue(RemappingMultiplierProperty);
}

// The row must already be in the list, as its position there becomes its index: the fourth row
// gets 3 and shows 4. The index comes before the model because binding the model reads the values
// under ids made from the index.
void FrameRemappingWidgetArray::widgetAdded(FrameRemappingWidget *row)
{
    row->setIndex(uint32_t(std::find(widgets.begin(), widgets.end(), row) - widgets.begin()));
    row->setModel(model());
}

FrameRemappingPropertiesWidget::FrameRemappingPropertiesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    createWidgets();
    retranslate();
}

void FrameRemappingPropertiesWidget::createWidgets()
{
    m_enableLabel = new QLabel;
    m_enableLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_enableCheckBox = new QCheckBox;
    m_enableCheckBox->setObjectName(QStringLiteral("frameRemappingEnabledEdit"));
    connect(m_enableCheckBox, &QCheckBox::stateChanged, this,
            [this](int state) { editModelValue(RemappingEnabledProperty, state == Qt::Checked); });

    m_warningLabel = new QLabel;
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setPalette(withWindowText(palette(), QColor(225, 29, 37)));

    m_frameList = new FrameRemappingWidgetArray(this);
    // Visibility is left to the section, which follows the model's flags; an empty list must not
    // hide itself.
    m_frameList->setAutoHide(false);
    m_frameList->show();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_enableLabel, 0, 0);
    grid->addWidget(m_enableCheckBox, 0, 1);
    grid->addWidget(m_frameList, 1, 0, 1, 2);
    grid->addWidget(m_warningLabel, 2, 0, 1, 2);
    // The empty row 3 takes the spare height and keeps the rows above together at the top.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    setTabOrder(m_enableCheckBox, m_frameList);
}

// The list is a property widget of its own and has to be given the model here, or it would create
// no rows for it.
void FrameRemappingPropertiesWidget::setModel(AbstractPropertyModel *model)
{
    TranslatableWidget::setModel(model);
    m_frameList->setModel(model);
}

void FrameRemappingPropertiesWidget::setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition)
{
    m_frameList->setPlatformDefinition(definition);
}

void FrameRemappingPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == RemappingEnabledProperty)
        setCheckBoxValue(m_enableCheckBox, value);
}

void FrameRemappingPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    // The flags of 0x200, which is also the type id of the first row, stand for the whole list.
    if (property == RemappingWarningProperty)
        m_warningLabel->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
    else if (property == RemappingTypeFamily)
        m_frameList->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
}

void FrameRemappingPropertiesWidget::onModelChanged()
{
    refreshPropertyValue(RemappingEnabledProperty);
    refreshPropertyFlags(RemappingTypeFamily);
    refreshPropertyFlags(RemappingWarningProperty);
}

void FrameRemappingPropertiesWidget::retranslate()
{
    m_enableLabel->setText(QCoreApplication::translate("FrameRemappingPropertiesWidget", "Enable"));
    m_warningLabel->setText(QCoreApplication::translate(
        "FrameRemappingPropertiesWidget",
        "Frame Remapping could be used to create flashing or flickering effects, with potential to cause "
        "disorientation or discomfort, or to be a risk factor for photosensitive epilepsy"));
}
