/*
 * Ties three editors to a property model in both directions. Model values come in through
 * updatePropertyValue, which fills an editor and, for the name and fade time, keeps the text as
 * last shown; user edits come in through the editors' signals and go out through editModelValue.
 * Comparing with the kept text tells a real edit from a field that was merely left. The form has
 * to exist before setModel is called, because binding a model refreshes the editors at once.
 */
#include "property_widgets/PresetPropertiesWidget.h"

#include "property_widgets/PanelForm.h"

#include "platform_configurations/PlatformConfiguration.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cmath>

void Ui::PresetPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PresetPropertiesWidget"));
    form->resize(453, 200);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    nameLabel = PanelForm::rowLabel(form, "nameLabel");
    gridLayout->addWidget(nameLabel, 0, 0);
    nameEdit = new QLineEdit(form);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    gridLayout->addWidget(nameEdit, 0, 1);

    fadeTimeLabel = PanelForm::rowLabel(form, "fadeTimeLabel");
    gridLayout->addWidget(fadeTimeLabel, 1, 0);
    fadeTimeContainer = new QWidget(form);
    fadeTimeContainer->setObjectName(QStringLiteral("fadeTimeContainer"));
    horizontalLayout_2 = new QHBoxLayout(fadeTimeContainer);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    fadeTimeEdit = new QDoubleSpinBox(fadeTimeContainer);
    fadeTimeEdit->setObjectName(QStringLiteral("fadeTimeEdit"));
    fadeTimeEdit->setMinimum(0.0);
    fadeTimeEdit->setMaximum(999.99);
    fadeTimeEdit->setDecimals(2);
    fadeTimeEdit->setSingleStep(1.0);
    // Set once: a new suffix rewrites the box's text, which would fill a cleared box again.
    fadeTimeEdit->setSuffix(QStringLiteral("s"));
    horizontalLayout_2->addWidget(fadeTimeEdit);
    horizontalLayout_2->addItem(PanelForm::horizontalSpacer());
    gridLayout->addWidget(fadeTimeContainer, 1, 1);

    fadeThroughBlackLabel = PanelForm::rowLabel(form, "fadeThroughBlackLabel");
    gridLayout->addWidget(fadeThroughBlackLabel, 2, 0);
    fadeThroughBlackEdit = new QCheckBox(form);
    fadeThroughBlackEdit->setObjectName(QStringLiteral("fadeThroughBlackEdit"));
    fadeThroughBlackEdit->setMinimumHeight(20);
    gridLayout->addWidget(fadeThroughBlackEdit, 2, 1);

    // The only expanding row: it takes up spare height, so the three property rows stay together
    // at the top.
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    // Comes last because it writes to the labels and the check box created above.
    retranslateUi(form);
}

void Ui::PresetPropertiesWidget::retranslateUi(QWidget *form)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("PresetPropertiesWidget", source); };
    form->setWindowTitle(text("Form"));
    nameLabel->setText(text("Name"));
    fadeTimeLabel->setText(text("Fade Time"));
    fadeThroughBlackLabel->setText(text("Fade Through Black"));
    fadeThroughBlackEdit->setText(QString());
}

PresetPropertiesWidget::PresetPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                               QWidget *parent)
    : PropertiesWidgetContainer(parent)
{
    setContentWidget(new UiPayload<Ui::PresetPropertiesWidget>(this));
    setCloseVisible(false);
    // Kept before any model is bound: without a model nothing else sets it, and leaving the
    // untouched box would then count as an edit in setFadeTime.
    m_lastShownFadeText = fadeTimeEdit->text();

    setModel(configuration ? configuration->propertyModel(PropertyIds::Preset) : nullptr);

    // Connected after setModel, so the first fill of the editors cannot come back as edits.
    connect(nameEdit, &QLineEdit::editingFinished, this, &PresetPropertiesWidget::setName);
    connect(fadeTimeEdit, &QDoubleSpinBox::editingFinished, this, &PresetPropertiesWidget::setFadeTime);
    connect(fadeThroughBlackEdit, &QCheckBox::stateChanged, this, &PresetPropertiesWidget::setFadeThroughBlack);

    setTabOrder(nameEdit, fadeTimeEdit);
    setTabOrder(fadeTimeEdit, fadeThroughBlackEdit);
}

// The child editors outlive this destructor and are deleted later by QWidget's. Cutting their
// connections here keeps a late signal, such as editingFinished on a focus change, from running a
// slot on an object whose members are gone.
PresetPropertiesWidget::~PresetPropertiesWidget()
{
    disconnectChildren();
}

void PresetPropertiesWidget::refreshProperties()
{
    // setModel also refreshes after unbinding a model, so a null model is a normal case here; the
    // editors then keep what they show.
    if (!model())
        return;
    for (int property : {Name, FadeTime, Transition})
        refreshPropertyValue(property);
    // Name is left out because updatePropertyFlags has no case for it.
    for (int property : {FadeTime, Transition})
        refreshPropertyFlags(property);
}

void PresetPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case Name: {
        AbstractPropertyModel *bound = model();
        // The default-name flag is read together with the value, as it decides how the name is
        // shown. With no model bound the name counts as an ordinary one.
        PanelForm::showName(nameEdit, value, bound && (uint(bound->flags(Name)) & defaultName) != 0, m_lastShownName);
        break;
    }
    case FadeTime: {
        const QSignalBlocker blocker(fadeTimeEdit);
        // The model's 1500 ms shows as 1.50s. An invalid value empties the box instead of showing
        // a number that is not there.
        if (value.isValid())
            fadeTimeEdit->setValue(value.toUInt() / 1000.0);
        else
            fadeTimeEdit->clear();
        m_lastShownFadeText = fadeTimeEdit->text();
        break;
    }
    case Transition: {
        // stateChanged fires for changes made by code too, so without the blocker each fill from
        // the model would be sent straight back by setFadeThroughBlack.
        const QSignalBlocker blocker(fadeThroughBlackEdit);
        if (value.isValid()) {
            // Two states again once the presets agree: a tri-state box would step from unchecked
            // to partially checked, which sends 0 once more, so through black could not be chosen.
            fadeThroughBlackEdit->setTristate(false);
            fadeThroughBlackEdit->setChecked(value.toUInt() == 1);
        } else {
            // This also turns the box's tri-state mode on, which is why the valid branch turns it
            // off again. A click on the partly checked box moves it to checked and so sends 1.
            fadeThroughBlackEdit->setCheckState(Qt::PartiallyChecked);
        }
        break;
    }
    default:
        break;
    }
}

void PresetPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case FadeTime:
        fadeTimeEdit->setEnabled(enabled);
        // The container is hidden rather than the box alone, so the whole cell goes together with
        // its label.
        fadeTimeContainer->setVisible(visible);
        fadeTimeLabel->setVisible(visible);
        break;
    case Transition:
        fadeThroughBlackEdit->setEnabled(enabled);
        fadeThroughBlackLabel->setVisible(visible);
        fadeThroughBlackEdit->setVisible(visible);
        break;
    default:
        break;
    }
}

void PresetPropertiesWidget::setName()
{
    // m_lastShownName is both the text compared against and the value sent, so it has to hold the
    // new name once takeChangedName returns true.
    if (PanelForm::takeChangedName(nameEdit, m_lastShownName))
        editModelValue(Name, m_lastShownName);
}

void PresetPropertiesWidget::setFadeTime()
{
    // A cleared box keeps its former value behind the empty text: only a text the user changed
    // is a fade time.
    if (fadeTimeEdit->text() == m_lastShownFadeText)
        return;
    // Updated before the edit goes out, so that a refill during the edit has the last word. It
    // also makes the second editingFinished, on focus loss after Enter, find equal texts and send
    // nothing.
    m_lastShownFadeText = fadeTimeEdit->text();
    // Rounded, not truncated: 2.3 s is held as 2.2999..., which would send 2299 ms.
    const auto milliseconds = uint(std::llround(fadeTimeEdit->value() * 1000.0));
    editModelValue(FadeTime, milliseconds);
}

void PresetPropertiesWidget::setFadeThroughBlack()
{
    editModelValue(Transition, uint(fadeThroughBlackEdit->isChecked() ? 1 : 0));
}
