/*
 * Edits the colour targets of a property model through two choosers, eight chromaticity boxes and
 * a temperature box in one grid. User input leaves through editModelValue with the property's id;
 * values and flags come in through updatePropertyValue and updatePropertyFlags, which find their
 * widget by that same id. The choosers start empty, so setTargetChoices has to run before they can
 * show a model value, and it fills them with signals blocked. A language change rewrites the texts
 * in place and leaves the entries' data and the selection alone.
 */
#include "widgets/property_widgets/SpectrelTargetsWidget.h"

#include "property_models/ColourTargetsPropertyModel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

using Targets = ColourTargetsPropertyModel;

// Bounds of the id range that refreshTargets walks, 4 to 17. The range takes in 5, 8 and 11, which
// have no control here, so the update methods must cope with a null control.
constexpr int FirstTarget = Targets::TargetsType;
constexpr int LastTarget = Targets::WhiteTemperature;

// The entry of a chooser whose value is the model's, or -1.
template<class Enum> int entryOf(const QComboBox *box, const QVariant &value)
{
    // Reading the enum from a variant of another type would yield a default value that could match
    // a real entry, so such variants are turned away first. The callers pass -1 on to
    // setCurrentIndex, which then shows no entry.
    if (!value.isValid() || !value.canConvert<Enum>())
        return -1;
    const Enum wanted = value.value<Enum>();
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).value<Enum>() == wanted)
            return i;
    }
    return -1;
}

} // namespace

SpectrelTargetsWidget::SpectrelTargetsWidget(QWidget *parent)
    : AbstractPropertyWidget(parent),
      m_layout(new QGridLayout(this)),
      m_gamutEdit(new QComboBox),
      m_whiteEdit(new QComboBox),
      m_temperatureEdit(new QSpinBox),
      m_gamutLabel(new QLabel),
      m_redLabel(new QLabel),
      m_greenLabel(new QLabel),
      m_blueLabel(new QLabel),
      m_whiteLabel(new QLabel),
      m_whitePointLabel(new QLabel),
      m_temperatureLabel(new QLabel)
{
    m_gamutEdit->setObjectName(QStringLiteral("targetsTypeEdit"));
    m_whiteEdit->setObjectName(QStringLiteral("whiteTargetTypeEdit"));
    m_temperatureEdit->setObjectName(QStringLiteral("whiteTemperatureEdit"));
    m_temperatureEdit->setRange(0, 0xFFFF);
    // With tracking off, typing 6500 sends one value at the end instead of 6, 65, 650 and 6500.
    // The arrows still send each step.
    m_temperatureEdit->setKeyboardTracking(false);

    // The controls were created without a parent; adding them to this grid makes the widget their
    // owner. Column 0 holds the labels, columns 1 and 2 the x and y boxes, and the choosers and
    // the temperature box span both.
    m_layout->addWidget(m_gamutLabel, 0, 0);
    m_layout->addWidget(m_gamutEdit, 0, 1, 1, 2);
    m_layout->addWidget(m_redLabel, 1, 0);
    m_layout->addWidget(addCoordinate(Targets::RedTargetX, "redTargetXEdit"), 1, 1);
    m_layout->addWidget(addCoordinate(Targets::RedTargetY, "redTargetYEdit"), 1, 2);
    m_layout->addWidget(m_greenLabel, 2, 0);
    m_layout->addWidget(addCoordinate(Targets::GreenTargetX, "greenTargetXEdit"), 2, 1);
    m_layout->addWidget(addCoordinate(Targets::GreenTargetY, "greenTargetYEdit"), 2, 2);
    m_layout->addWidget(m_blueLabel, 3, 0);
    m_layout->addWidget(addCoordinate(Targets::BlueTargetX, "blueTargetXEdit"), 3, 1);
    m_layout->addWidget(addCoordinate(Targets::BlueTargetY, "blueTargetYEdit"), 3, 2);
    m_layout->addWidget(m_whiteLabel, 4, 0);
    m_layout->addWidget(m_whiteEdit, 4, 1, 1, 2);
    m_layout->addWidget(m_whitePointLabel, 5, 0);
    m_layout->addWidget(addCoordinate(Targets::WhiteTargetX, "whiteTargetXEdit"), 5, 1);
    m_layout->addWidget(addCoordinate(Targets::WhiteTargetY, "whiteTargetYEdit"), 5, 2);
    m_layout->addWidget(m_temperatureLabel, 6, 0);
    m_layout->addWidget(m_temperatureEdit, 6, 1, 1, 2);
    m_layout->setColumnStretch(1, 1);
    m_layout->setColumnStretch(2, 1);

    // activated fires on a user's choice and not on setCurrentIndex, so showing a model value
    // cannot come back as an edit. It also fires when the user picks the current entry again.
    connect(m_gamutEdit, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { editModelValue(Targets::TargetsType, m_gamutEdit->itemData(index)); });
    connect(m_whiteEdit, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { editModelValue(Targets::WhiteTargetType, m_whiteEdit->itemData(index)); });
    connect(m_temperatureEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { editModelValue(Targets::WhiteTemperature, value); });
    // The choosers are still empty here, so this sets just the labels and the suffix;
    // setTargetChoices names its entries itself.
    retranslate();
}

QDoubleSpinBox *SpectrelTargetsWidget::addCoordinate(int property, const char *objectName)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(objectName));
    box->setDecimals(4);
    box->setRange(0.0, 1.0);
    box->setSingleStep(0.001);
    // A typed value goes on Enter or on leaving the box, never digit by digit.
    box->setKeyboardTracking(false);
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this, property](double value) { editModelValue(property, value); });
    m_coordinates[property] = box;
    return box;
}

QString SpectrelTargetsWidget::rgbTargetName(Spectrel::RgbTargets target)
{
    // Without a default, compilers that check enum switches can report an enumerator left out
    // here. A value that no case names gives an empty string.
    switch (target) {
    case Spectrel::RgbTargets::Custom:
        return tr("Custom");
    case Spectrel::RgbTargets::Achievable:
        return tr("Achievable");
    case Spectrel::RgbTargets::Rec709:
        return tr("Rec. 709");
    case Spectrel::RgbTargets::Rec2020:
        return tr("Rec. 2020");
    case Spectrel::RgbTargets::DciP3:
        return tr("DCI-P3");
    case Spectrel::RgbTargets::MatchInput:
        return tr("Match Input");
    case Spectrel::RgbTargets::AcesCg:
        return tr("ACEScg");
    case Spectrel::RgbTargets::AcesAp1:
        return tr("ACES (AP1)");
    }
    return QString();
}

QString SpectrelTargetsWidget::whiteTargetName(Spectrel::WhiteTargets target)
{
    switch (target) {
    case Spectrel::WhiteTargets::Custom:
        return tr("Custom");
    case Spectrel::WhiteTargets::D65:
        return tr("D65");
    case Spectrel::WhiteTargets::ColourTemperature:
        return tr("Colour Temperature");
    case Spectrel::WhiteTargets::MatchInput:
        return tr("Match Input");
    case Spectrel::WhiteTargets::Aces:
        return tr("ACES");
    }
    return QString();
}

void SpectrelTargetsWidget::setTargetChoices(const QList<Spectrel::RgbTargets> &rgbTargets,
                                             const QList<Spectrel::WhiteTargets> &whiteTargets)
{
    {
        // Clearing a chooser resets its index, and the first item added to an empty one becomes
        // current by itself. The blockers keep these passing states from listeners.
        const QSignalBlocker gamutBlock(m_gamutEdit);
        const QSignalBlocker whiteBlock(m_whiteEdit);
        m_gamutEdit->clear();
        for (Spectrel::RgbTargets target : rgbTargets)
            m_gamutEdit->addItem(rgbTargetName(target), QVariant::fromValue(target));
        m_whiteEdit->clear();
        for (Spectrel::WhiteTargets target : whiteTargets)
            m_whiteEdit->addItem(whiteTargetName(target), QVariant::fromValue(target));
    }
    // Replaces the automatically selected first entry with the model's value. A value that the new
    // list does not hold leaves the chooser with no entry.
    refreshPropertyValue(Targets::TargetsType);
    refreshPropertyValue(Targets::WhiteTargetType);
}

QWidget *SpectrelTargetsWidget::chainTabOrder(QWidget *from)
{
    // Follows the grid row by row, x before y. setTabOrder needs both widgets in the same window,
    // so this has to be called once the panel and the starting widget share one.
    const QList<QWidget *> chain{m_gamutEdit,
                                 m_coordinates[Targets::RedTargetX],
                                 m_coordinates[Targets::RedTargetY],
                                 m_coordinates[Targets::GreenTargetX],
                                 m_coordinates[Targets::GreenTargetY],
                                 m_coordinates[Targets::BlueTargetX],
                                 m_coordinates[Targets::BlueTargetY],
                                 m_whiteEdit,
                                 m_coordinates[Targets::WhiteTargetX],
                                 m_coordinates[Targets::WhiteTargetY],
                                 m_temperatureEdit};
    QWidget *previous = from;
    for (QWidget *next : chain) {
        // A null start drops just the first link; the chain then begins at the gamut chooser.
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    return previous;
}

void SpectrelTargetsWidget::refreshTargets()
{
    if (!model())
        return;
    for (int property = FirstTarget; property <= LastTarget; ++property) {
        refreshPropertyValue(property);
        refreshPropertyFlags(property);
    }
}

QWidget *SpectrelTargetsWidget::control(int property) const
{
    switch (property) {
    case Targets::TargetsType:
        return m_gamutEdit;
    case Targets::WhiteTargetType:
        return m_whiteEdit;
    case Targets::WhiteTemperature:
        return m_temperatureEdit;
    default: {
        // find is used because operator[] is not available on a const map and would otherwise add
        // a null entry for an unknown id.
        const auto found = m_coordinates.find(property);
        return found == m_coordinates.end() ? nullptr : found->second;
    }
    }
}

void SpectrelTargetsWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == Targets::TargetsType) {
        const QSignalBlocker block(m_gamutEdit);
        m_gamutEdit->setCurrentIndex(entryOf<Spectrel::RgbTargets>(m_gamutEdit, value));
    } else if (property == Targets::WhiteTargetType) {
        const QSignalBlocker block(m_whiteEdit);
        m_whiteEdit->setCurrentIndex(entryOf<Spectrel::WhiteTargets>(m_whiteEdit, value));
    } else if (property == Targets::WhiteTemperature) {
        // toInt() would turn an invalid value into 0, a number the model never gave, so an invalid
        // value is handed on as invalid.
        setSpinBoxValue(m_temperatureEdit, value.isValid() ? QVariant(value.toInt()) : QVariant());
    } else if (QWidget *box = control(property)) {
        // The choosers and the temperature box are handled above, so control() can only return a
        // box from m_coordinates here, and the cast holds.
        setSpinBoxValue(static_cast<QDoubleSpinBox *>(box), value.isValid() ? QVariant(value.toDouble()) : QVariant());
    }
}

void SpectrelTargetsWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    QWidget *widget = control(property);
    if (!widget)
        return;
    widget->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    widget->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
    // Has to follow setVisible, because the labels are worked out from the controls' hidden state.
    updateRowLabels();
}

void SpectrelTargetsWidget::updateRowLabels()
{
    // A label stands while any control of its row does.
    const auto shown = [this](std::initializer_list<int> properties) {
        for (int property : properties) {
            // isHidden() reads the control's own state, whereas isVisible() is also false while
            // the surrounding panel is not shown and would drop the labels if flags arrived before
            // that. With x hidden and y shown, the row keeps its label. The result of control() is
            // not checked, so list only ids that have one.
            if (!control(property)->isHidden())
                return true;
        }
        return false;
    };
    m_gamutLabel->setVisible(shown({Targets::TargetsType}));
    m_redLabel->setVisible(shown({Targets::RedTargetX, Targets::RedTargetY}));
    m_greenLabel->setVisible(shown({Targets::GreenTargetX, Targets::GreenTargetY}));
    m_blueLabel->setVisible(shown({Targets::BlueTargetX, Targets::BlueTargetY}));
    m_whiteLabel->setVisible(shown({Targets::WhiteTargetType}));
    m_whitePointLabel->setVisible(shown({Targets::WhiteTargetX, Targets::WhiteTargetY}));
    m_temperatureLabel->setVisible(shown({Targets::WhiteTemperature}));
}

void SpectrelTargetsWidget::onModelChanged()
{
    refreshTargets();
}

void SpectrelTargetsWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AbstractPropertyWidget::changeEvent(event);
}

void SpectrelTargetsWidget::retranslate()
{
    m_gamutLabel->setText(tr("Gamut"));
    m_redLabel->setText(tr("Red"));
    m_greenLabel->setText(tr("Green"));
    m_blueLabel->setText(tr("Blue"));
    m_whiteLabel->setText(tr("White"));
    m_whitePointLabel->setText(tr("White point"));
    m_temperatureLabel->setText(tr("Temperature"));
    m_temperatureEdit->setSuffix(tr(" K"));
    retranslateChoices();
}

void SpectrelTargetsWidget::retranslateChoices()
{
    // Each name is derived again from the enum stored in the entry, so the current choice stays
    // and the model need not be asked.
    for (int i = 0; i < m_gamutEdit->count(); ++i)
        m_gamutEdit->setItemText(i, rgbTargetName(m_gamutEdit->itemData(i).value<Spectrel::RgbTargets>()));
    for (int i = 0; i < m_whiteEdit->count(); ++i)
        m_whiteEdit->setItemText(i, whiteTargetName(m_whiteEdit->itemData(i).value<Spectrel::WhiteTargets>()));
}
