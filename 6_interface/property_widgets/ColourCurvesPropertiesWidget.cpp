/*
 * Lets the user pick one of four colour curves and edit it in a view, with the pick held in the
 * property model and not in the panel. A choice in the combo box is only sent to the model;
 * updatePropertyValue is where the combo box and the view both take the model's value, so the two
 * agree. The constructor makes the form first, then gives the view its curve model, and binds the
 * property model after that, because its values are written into those widgets. Enabling or
 * disabling the content also writes the current curve.
 */
#include "property_widgets/ColourCurvesPropertiesWidget.h"

#include "property_widgets/PanelForm.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/AbstractCurveModel.h"
#include "vortan_widgets/CurveView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int curvesCurrentCurve = 4;
constexpr int curvesResetCurrentAction = 2;
// The current curve's value for none.
constexpr uint curvesNone = 4294967295u;

QString curvesText(const char *source)
{
    return QCoreApplication::translate("ColourCurvesPropertiesWidget", source);
}

// The position is the curve index sent to the model: White is 0, Blue is 3. The texts are only
// marked for translation here and looked up in retranslate.
constexpr const char *curvesNames[] = {
    QT_TRANSLATE_NOOP("ColourCurvesPropertiesWidget", "White"),
    QT_TRANSLATE_NOOP("ColourCurvesPropertiesWidget", "Red"),
    QT_TRANSLATE_NOOP("ColourCurvesPropertiesWidget", "Green"),
    QT_TRANSLATE_NOOP("ColourCurvesPropertiesWidget", "Blue"),
};

} // namespace

void Ui::ColourCurvesPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ColourCurvesPropertiesWidget"));
    form->resize(397, 300);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    curveLabel = new QLabel(form);
    curveLabel->setObjectName(QStringLiteral("curveLabel"));
    gridLayout->addWidget(curveLabel, 0, 1);
    curveEdit = new QComboBox(form);
    curveEdit->setObjectName(QStringLiteral("curveEdit"));
    gridLayout->addWidget(curveEdit, 0, 2);
    resetCurrentButton = new QToolButton(form);
    resetCurrentButton->setObjectName(QStringLiteral("resetCurrentButton"));
    gridLayout->addWidget(resetCurrentButton, 0, 3);
    gridLayout->addItem(PanelForm::horizontalSpacer(), 0, 4);
    curveView = new CurveView(form);
    curveView->setObjectName(QStringLiteral("curveView"));
    gridLayout->addWidget(curveView, 1, 0, 1, 5);
    retranslateUi(form);
}

void Ui::ColourCurvesPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(curvesText("Form"));
    curveLabel->setText(curvesText("Curve"));
    resetCurrentButton->setText(curvesText("..."));
}

ColourCurvesPropertiesWidget::ColourCurvesPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                           QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    setContentWidget(new UiPayload<Ui::ColourCurvesPropertiesWidget>(this));
    // The entries start empty and get their text in retranslate, so a language change renames them
    // in place and keeps the selection.
    for (int i = 0; i < int(std::size(curvesNames)); ++i)
        curveEdit->addItem(QString());
    resetCurrentButton->setAutoRaise(true);

    // Platforms without the curves stage have no curve model: the view stays empty.
    curveView->setModel(configuration ? dynamic_cast<AbstractCurveModel *>(configuration->colourCurveModel())
                                      : nullptr);
    curveView->setLabelVisible(true);

    // activated fires for a user's choice and not for setCurrentIndex, so showing the model's
    // value does not come back as an edit.
    connect(curveEdit, qOverload<int>(&QComboBox::activated), this, &ColourCurvesPropertiesWidget::chooseCurve);

    setModel(configuration ? configuration->propertyModel(PropertyIds::ColourCurves) : nullptr);
    if (QAction *reset = propertyAction(1))
        addAction(reset);
    retranslate();
}

ColourCurvesPropertiesWidget::~ColourCurvesPropertiesWidget()
{
    // The body runs before the base destructors delete the child widgets, so the children still
    // exist during this call.
    disconnectChildren();
}

void ColourCurvesPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    for (int i = 0; i < int(std::size(curvesNames)); ++i)
        curveEdit->setItemText(i, curvesText(curvesNames[i]));
}

void ColourCurvesPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    // The default action gives the button its text and enabled state, replacing the "..." of the
    // form.
    resetCurrentButton->setDefaultAction(propertyAction(curvesResetCurrentAction));
    refreshPropertyValue(curvesCurrentCurve);
}

void ColourCurvesPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    if (property != curvesCurrentCurve)
        return;
    // 4294967295 is -1 as a signed index: no entry, no current curve.
    const int curve = int(value.toUInt());
    // The earlier blocking state is put back afterwards, so a block set by a caller stays in
    // force.
    const bool blocked = curveEdit->blockSignals(true);
    curveEdit->setCurrentIndex(curve);
    curveEdit->blockSignals(blocked);
    curveView->setCurrentCurve(curve);
}

void ColourCurvesPropertiesWidget::setContentEnabled(bool enabled)
{
    // An unchanged state must end here: enabling content that is already enabled would otherwise
    // send 0 and throw the user from Blue back to White.
    QWidget *content = contentWidget();
    // The content's own state, not the one inherited from the panel.
    if (!content || !content->testAttribute(Qt::WA_Disabled) == enabled)
        return;
    // The earlier choice is not remembered: with Blue current, disabling sends 4294967295 and
    // enabling again sends 0.
    setModelValue(curvesCurrentCurve, QVariant::fromValue(enabled ? 0u : curvesNone));
    StackingPropertiesWidgetContainer::setContentEnabled(enabled);
}

void ColourCurvesPropertiesWidget::chooseCurve(int index)
{
    setModelValue(curvesCurrentCurve, index);
}
