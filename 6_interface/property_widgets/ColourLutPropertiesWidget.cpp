/*
 * Shows a file, a name and a source as read-only text beside a strength that can be edited, with
 * the values read from one property model. The file is not typed in: the browse button runs an
 * action of the model, and the text shown is the model's property. A strength edit goes from the
 * helper through sendStrength to the model, while updatePropertyValue fills the helper with its
 * signals blocked, so a value on display is not sent back. The controls are set up before the
 * model is bound, and the actions are fetched after it.
 */
#include "property_widgets/ColourLutPropertiesWidget.h"

#include "property_widgets/PanelForm.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Id 3 has no control here, which is why refreshProperties lists the ids instead of counting
// through them.
enum LutProperty { LutFileNameId = 0, LutNameId = 1, LutSourceId = 2, LutStrengthId = 4 };
constexpr int lutBrowseAction = 2;

QString lutText(const char *source)
{
    return QCoreApplication::translate("ColourLutPropertiesWidget", source);
}

QHBoxLayout *lutRow(const char *name)
{
    // The layout starts without a parent; the grid takes ownership when the row is added to it.
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

} // namespace

void Ui::ColourLutPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ColourLutPropertiesWidget"));
    form->resize(397, 89);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    fileNameLabel = PanelForm::rowLabel(form, "fileNameLabel");
    gridLayout->addWidget(fileNameLabel, 0, 0);
    horizontalLayout = lutRow("horizontalLayout");
    fileNameEdit = new QLineEdit(form);
    fileNameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    horizontalLayout->addWidget(fileNameEdit);
    browseButton = new QToolButton(form);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    horizontalLayout->addWidget(browseButton);
    gridLayout->addLayout(horizontalLayout, 0, 1);

    nameLabel = PanelForm::rowLabel(form, "nameLabel");
    // Grid row 1 holds no widget, so the name follows the file on row 2.
    gridLayout->addWidget(nameLabel, 2, 0);
    nameDisplay = PanelForm::valueLabel(form, "nameDisplay");
    gridLayout->addWidget(nameDisplay, 2, 1);
    sourceLabel = PanelForm::rowLabel(form, "sourceLabel");
    gridLayout->addWidget(sourceLabel, 3, 0);
    sourceDisplay = PanelForm::valueLabel(form, "sourceDisplay");
    gridLayout->addWidget(sourceDisplay, 3, 1);

    strengthLabel = PanelForm::rowLabel(form, "strengthLabel");
    gridLayout->addWidget(strengthLabel, 4, 0);
    horizontalLayout_2 = lutRow("horizontalLayout_2");
    strengthSlider = new VortanSlider(form);
    strengthSlider->setObjectName(QStringLiteral("strengthSlider"));
    strengthSlider->setOrientation(Qt::Horizontal);
    horizontalLayout_2->addWidget(strengthSlider);
    strengthSpinBox = new QDoubleSpinBox(form);
    strengthSpinBox->setObjectName(QStringLiteral("strengthSpinBox"));
    strengthSpinBox->setDecimals(1);
    horizontalLayout_2->addWidget(strengthSpinBox);
    gridLayout->addLayout(horizontalLayout_2, 4, 1);
    retranslateUi(form);
}

void Ui::ColourLutPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(lutText("Form"));
    fileNameLabel->setText(lutText("File"));
    browseButton->setText(lutText("Browse..."));
    nameLabel->setText(lutText("Name"));
    sourceLabel->setText(lutText("Source"));
    strengthLabel->setText(lutText("Strength"));
}

ColourLutPropertiesWidget::ColourLutPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                     QWidget *parent)
    : PropertiesWidgetContainer(parent), m_strengthHelper(nullptr)
{
    // This must come first: the lines below use the form's widget pointers.
    setContentWidget(new UiPayload<Ui::ColourLutPropertiesWidget>(this));
    // The path can still be selected and copied, but it changes only through the model.
    fileNameEdit->setReadOnly(true);
    for (QLabel *display : {nameDisplay, sourceDisplay})
        display->setProperty("label_style", 2);

    QPalette palette = strengthSlider->palette();
    palette.setColor(QPalette::All, QPalette::Highlight, QColor(224, 224, 224));
    strengthSlider->setPalette(palette);
    // The mark stands at the top of the scale, 100.0 %, and carries an empty label.
    strengthSlider->addSnapValue(1000, QVariant());
    strengthSpinBox->setSuffix(QStringLiteral("%"));
    // A typed number goes on when committed; sent keystroke by keystroke, the coupling would
    // rewrite the box while the user types (12.3 would arrive as 1, 12 and 12.3).
    strengthSpinBox->setKeyboardTracking(false);

    m_strengthHelper = new SliderDoubleSpinBoxHelper(strengthSlider, strengthSpinBox, this);
    // A position is a tenth of a percent: 455 is shown as 45.5 %. The resolution of 0.1 is thus
    // one position and a single step of 1.0 is ten.
    m_strengthHelper->setRanges({0, 1000}, {0.0, 100.0});
    m_strengthHelper->setResolution(0.1);
    m_strengthHelper->setSingleStep(1.0);
    connect(m_strengthHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            &ColourLutPropertiesWidget::sendStrength);

    setTabOrder(browseButton, strengthSlider);
    setTabOrder(strengthSlider, strengthSpinBox);

    // Without a configuration the panel is bound to no model, and refreshProperties then leaves
    // the controls as they are.
    setModel(configuration ? configuration->propertyModel(PropertyIds::ColourLut) : nullptr);
    if (QAction *reset = propertyAction(1))
        addAction(reset);
    // The actions belong to the bound model, so this has to follow setModel. The action's own text
    // then replaces the form's "Browse...".
    browseButton->setDefaultAction(propertyAction(lutBrowseAction));
    retranslate();
}

ColourLutPropertiesWidget::~ColourLutPropertiesWidget()
{
    // The child widgets are deleted later, by the base destructors, so they still exist here.
    disconnectChildren();
}

void ColourLutPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (int id : {LutFileNameId, LutNameId, LutSourceId, LutStrengthId})
        refreshPropertyValue(id);
    // Flags are read for the name alone, as it is the one row whose visibility the model decides.
    refreshPropertyFlags(LutNameId);
}

void ColourLutPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case LutFileNameId:
        fileNameEdit->setText(value.toString());
        break;
    case LutNameId:
        setLabelText(nameDisplay, value.toString());
        break;
    case LutSourceId:
        setLabelText(sourceDisplay, value.toString());
        break;
    case LutStrengthId: {
        // Filling the helper would otherwise emit valueChanged, and sendStrength would write the
        // shown value back to the model as an edit.
        const bool blocked = m_strengthHelper->blockSignals(true);
        // An invalid value empties the controls; showing 0 instead would look like a real strength
        // of 0 %.
        if (value.isValid())
            m_strengthHelper->setValue(int(value.toUInt()));
        else
            m_strengthHelper->clear();
        m_strengthHelper->blockSignals(blocked);
        break;
    }
    default:
        break;
    }
}

void ColourLutPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property != LutNameId)
        return;
    // Caption and value are switched together, so a hidden name leaves no lone caption in the
    // grid.
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    nameLabel->setVisible(visible);
    nameDisplay->setVisible(visible);
}

void ColourLutPropertiesWidget::sendStrength(int position)
{
    // The position is sent unscaled, in tenths of a percent: 12.3 % in the box goes out as 123,
    // the unit updatePropertyValue reads back.
    setModelValue(LutStrengthId, position);
}
