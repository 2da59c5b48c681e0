/*
 * Shows four override sections, each below a check box that turns it on. A changed box is written
 * to the panel's own model by onBoxEdited, while updatePropertyValue and updatePropertyFlags bring
 * values and visibility from the model back to the boxes and sections. The sections edit other
 * models: the first three share the colour override model and the last has the hidden marker one.
 * Boxes, sections and separators sit in one array indexed by property number minus 1, which has to
 * be filled before a model is set.
 */
#include "video_panels/OverridePropertiesWidget.h"

#include "property_widgets/ColourGainPropertiesWidget.h"
#include "property_widgets/ColourLuminancePropertiesWidget.h"
#include "property_widgets/ColourPropertiesWidget.h"
#include "property_widgets/VeridelControlWidget.h"
#include "video_panels/HiddenMarkerPropertiesWidget.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/style/ZentavoStyle.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/OverridesPropertyModel.h"

#include "appengine/selection/PropertyId.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

// Properties 1 to 4 must stay consecutive: the number minus 1 indexes m_overrides, and the rows of
// overrideTexts follow the same order.
enum OverrideProperty {
    ContextProperty = 0,
    ColourProperty = 1,
    VeridelProperty = 2,
    GainProperty = 3,
    MarkerProperty = 4
};

// The texts of the four boxes (properties 1 to 4) for the contexts global, group and any other.
const char *const overrideTexts[4][3] = {
    {QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Global Colour"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Group Colour"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Colour")},
    {QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Global Veridel"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Group Veridel"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Veridel")},
    {QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Global Gains"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Group Gains"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Gains")},
    {QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Global Hidden Markers"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Group Hidden Markers"),
     QT_TRANSLATE_NOOP("OverridePropertiesWidget", "Override Hidden Markers")},
};

// The box starts without text or parent; setTexts supplies the text and the content layout the
// parent.
QCheckBox *overrideBox(const char *objectName)
{
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(objectName));
    return box;
}

StyledFrame *separatorLine(const char *objectName)
{
    auto *line = new StyledFrame(QFrame::HLine);
    line->setObjectName(QLatin1String(objectName));
    return line;
}

} // namespace

OverridePropertiesWidget::OverridePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                   QWidget *parent)
    : PropertiesWidgetContainer(parent),
      m_colour(new ColourPropertiesWidget),
      m_veridel(new VeridelControlWidget),
      m_gains(new ColourGainPropertiesWidget),
      m_hiddenMarkers(new HiddenMarkerPropertiesWidget)
{
    setCloseVisible(false);
    m_colour->setObjectName(QStringLiteral("colourPropertiesWidget"));
    m_veridel->setObjectName(QStringLiteral("veridelControlWidget"));
    m_gains->setObjectName(QStringLiteral("colourGainPropertiesWidget"));
    m_hiddenMarkers->setObjectName(QStringLiteral("hiddenMarkerPropertiesWidget"));
    // The array order is also the order on screen and in the tab chain. The last entry has no
    // separator, so code that uses the pointer must allow for null there.
    m_overrides[0] = {overrideBox("colourOverrideEdit"), m_colour, separatorLine("colourSeparator")};
    m_overrides[1] = {overrideBox("veridelOverrideEdit"), m_veridel, separatorLine("veridelSeparator")};
    m_overrides[2] = {overrideBox("colourGainOverrideEdit"), m_gains, separatorLine("colourGainSeparator")};
    m_overrides[3] = {overrideBox("hiddenMarkerOverrideEdit"), m_hiddenMarkers, nullptr};

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    for (int property = ColourProperty; property <= MarkerProperty; ++property) {
        const Override &entry = m_overrides[property - 1];
        // The lambda captures the property by value, so each box keeps its own number after the
        // loop ends.
        connect(entry.box, &QCheckBox::stateChanged, this,
                [this, property](int state) { onBoxEdited(property, state); });
        layout->addWidget(entry.box, 0, Qt::AlignLeft);
        layout->addWidget(entry.section);
        if (entry.separator)
            layout->addWidget(entry.separator);
    }
    // The stretch takes the spare height, so the remaining sections stay at the top when others
    // are hidden.
    layout->addStretch(1);
    setContentWidget(content);

    alignSections();
    if (configuration) {
        setModel(configuration->propertyModel(PropertyIds::Override));
        AbstractPropertyModel *colourOverride = configuration->propertyModel(PropertyIds::ColourOverride);
        m_colour->setModel(colourOverride);
        m_veridel->setModel(colourOverride);
        m_gains->setModel(colourOverride);
        m_hiddenMarkers->setModel(configuration->propertyModel(PropertyIds::HiddenMarkerOverride));
    }

    // Chains box, section, next box and so on. This comes after the layout has put them under one
    // parent, because setTabOrder needs both widgets in the same window.
    QWidget *previous = nullptr;
    for (const Override &entry : m_overrides) {
        for (QWidget *next : {static_cast<QWidget *>(entry.box), entry.section}) {
            if (previous)
                setTabOrder(previous, next);
            previous = next;
        }
    }
}

OverridePropertiesWidget::~OverridePropertiesWidget()
{
    // Runs while this class's members still exist; the child widgets are deleted later, by the
    // QWidget destructor.
    disconnectChildren();
}

void OverridePropertiesWidget::setModel(AbstractPropertyModel *model)
{
    // The old model's action is taken off before the model is replaced, so the panel never offers
    // the reset actions of two models at once.
    if (m_resetAction)
        removeAction(m_resetAction);
    PropertiesWidgetContainer::setModel(model);
    // The parameter hides the method model(), hence this->. With no model the action becomes null
    // and none is added.
    m_resetAction = this->model() ? this->model()->action(0) : nullptr;
    if (m_resetAction)
        addAction(m_resetAction);
}

void OverridePropertiesWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    // The box texts depend on the context as well as the language, so they are set again through
    // the context property.
    refreshPropertyValue(ContextProperty);
    // Queued, so that the columns are measured once control is back in the event loop, after the
    // current language change has been handled. The slot is found by name, so renaming it means
    // changing this string too.
    QMetaObject::invokeMethod(this, "alignSections", Qt::QueuedConnection);
}

void OverridePropertiesWidget::refreshProperties()
{
    for (int property = ContextProperty; property <= MarkerProperty; ++property)
        refreshPropertyValue(property);
    // The gain property is left out because updatePropertyFlags ignores it.
    for (int property : {ColourProperty, VeridelProperty, MarkerProperty})
        refreshPropertyFlags(property);
}

void OverridePropertiesWidget::alignSections()
{
    // Pending layout work is done first, so that the columns aren't measured from outdated
    // geometry.
    if (QLayout *layout = contentWidget() ? contentWidget()->layout() : nullptr)
        layout->activate();
    std::vector<QWidget *> grids{m_colour, m_colour->luminanceWidget()};
    for (QWidget *grid : m_veridel->alignedGridWidgets())
        grids.push_back(grid);
    grids.push_back(m_gains);
    alignGridColumnWidth(grids, 2);
    // The hidden marker grid joins only after column 2 has been aligned, so it shares the label
    // column with the others but not the width of column 2.
    grids.push_back(m_hiddenMarkers);
    alignGridLabelColumn(grids, 0);
}

// Null for the context property and for unknown numbers: 1 gives entry 0, 4 gives entry 3, while 0
// and 5 give null.
const OverridePropertiesWidget::Override *OverridePropertiesWidget::overrideOf(int property) const
{
    return property >= ColourProperty && property <= MarkerProperty ? &m_overrides[property - 1] : nullptr;
}

void OverridePropertiesWidget::onBoxEdited(int property, int state)
{
    // Only a full check is written as true; a partially checked box writes false. After a
    // successful write nothing is shown or hidden here.
    if (model() && model()->setValue(property, state == Qt::Checked))
        return;
    // No model, or the model refused: the box and its section show the model's value again.
    refreshPropertyValue(property);
}

void OverridePropertiesWidget::setTexts(const QVariant &context)
{
    // The last column, without "Global" or "Group", also serves an invalid context or one of
    // another type. For the group context, property 3 reads "Override Group Gains".
    int column = 2;
    if (context.isValid() && context.canConvert<OverrideContext>()) {
        const OverrideContext value = context.value<OverrideContext>();
        if (value == OverrideContext::Global)
            column = 0;
        else if (value == OverrideContext::Group)
            column = 1;
    }
    // The table holds untranslated literals, so looking them up on each call picks up the current
    // language.
    for (int i = 0; i < 4; ++i)
        m_overrides[i].box->setText(QCoreApplication::translate("OverridePropertiesWidget", overrideTexts[i][column]));
}

void OverridePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == ContextProperty) {
        setTexts(value);
        return;
    }
    const Override *entry = overrideOf(property);
    if (!entry)
        return;
    // An invalid value hides the section too, since it converts to false.
    setCheckBoxValue(entry->box, value);
    // Whether the box is hidden, not whether it is on screen: a section turned on while the whole
    // panel is hidden must appear when the panel is shown again.
    entry->section->setVisible(value.toBool() && !entry->box->isHidden());
}

void OverridePropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    // Flags leave the gain box and its section alone, but the separator below them follows the
    // marker property: when that becomes invisible, the gain section ends without a line.
    if (property != ColourProperty && property != VeridelProperty && property != MarkerProperty)
        return;
    const Override &entry = m_overrides[property - 1];
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    entry.box->setVisible(visible);
    // The hidden marker override has no separator below; the one above its box goes with it.
    StyledFrame *separator = property == MarkerProperty ? m_overrides[2].separator : entry.separator;
    separator->setVisible(visible);
    // The check state is read from the box, so a section that is turned off stays hidden when its
    // property becomes visible again.
    entry.section->setVisible(visible && entry.box->checkState() == Qt::Checked);
}
