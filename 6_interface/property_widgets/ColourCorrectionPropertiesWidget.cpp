#include "property_widgets/ColourCorrectionPropertiesWidget.h"

#include "appengine/tools/PresetEditor.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/DragValWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QColor>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QSignalMapper>
#include <QToolButton>

namespace {

constexpr int correctionFirstValue = 4;
constexpr int correctionLastValue = 45;
constexpr int correctionFirstSectorValue = 10;
constexpr int correctionOffsetRows = 2;

QString correctionText(const char *source)
{
    return QCoreApplication::translate("ColourCorrectionPropertiesWidget", source);
}

// The rows in form order: object name prefix and untranslated name.
struct CorrectionRowName
{
    const char *prefix;
    const char *name;
};
constexpr CorrectionRowName correctionRowNames[] = {
    {"white", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "White")},
    {"black", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Black")},
    {"red", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Red")},
    {"orange", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Orange")},
    {"yellow", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Yellow")},
    {"lime", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Lime")},
    {"green", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Green")},
    {"turquoise", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Turquoise")},
    {"cyan", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Cyan")},
    {"cobalt", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Cobalt")},
    {"blue", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Blue")},
    {"violet", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Violet")},
    {"magenta", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Magenta")},
    {"crimson", QT_TRANSLATE_NOOP("ColourCorrectionPropertiesWidget", "Crimson")},
};
// The value widgets' name suffixes: offset rows, then sector rows.
constexpr const char *correctionOffsetSuffixes[] = {"RedComponent", "GreenComponent", "BlueComponent"};
constexpr const char *correctionSectorSuffixes[] = {"Hue", "Saturation", "Brightness"};

QString correctionName(const char *prefix, const char *suffix)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(suffix);
}

QLabel *correctionLabel(QWidget *form, const QString &name, Qt::Alignment alignment = Qt::Alignment())
{
    auto *label = new QLabel(form);
    label->setObjectName(name);
    if (alignment)
        label->setAlignment(alignment);
    return label;
}

void fillSwatch(QLabel *blob, const QColor &colour, int side)
{
    blob->setAutoFillBackground(true);
    QPalette palette = blob->palette();
    palette.setColor(QPalette::All, QPalette::Window, colour);
    blob->setPalette(palette);
    blob->setFixedSize(side, side);
}

// Offsets and saturation or brightness: -100.0 to 100.0 %; hue: -180.0 to 180.0 degrees.
void setUpCorrectionValue(DragValWidget *widget, bool hue)
{
    widget->setDecimals(1);
    if (hue) {
        widget->setRange(-1800, 1800, -180.0, 180.0);
        widget->setText(QString::fromUtf8("\u00b0"));
    } else {
        widget->setRange(-1000, 1000, -100.0, 100.0);
        widget->setText(QStringLiteral("%"));
    }
    widget->setOption(DragValWidget::ShowPlusSign, true);
}

} // namespace

void Ui::ColourCorrectionPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ColourCorrectionPropertiesWidget"));
    form->resize(507, 700);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    redTitleLabel = correctionLabel(form, QStringLiteral("redTitleLabel"));
    greenTitleLabel = correctionLabel(form, QStringLiteral("greenTitleLabel"));
    blueTitleLabel = correctionLabel(form, QStringLiteral("blueTitleLabel"));
    hueLabel = correctionLabel(form, QStringLiteral("hueLabel"));
    saturationLabel = correctionLabel(form, QStringLiteral("saturationLabel"));
    brightnessLabel = correctionLabel(form, QStringLiteral("brightnessLabel"));
    gridLayout->addWidget(redTitleLabel, 0, 2);
    gridLayout->addWidget(greenTitleLabel, 0, 3);
    gridLayout->addWidget(blueTitleLabel, 0, 4);
    gridLayout->addWidget(hueLabel, 3, 2);
    gridLayout->addWidget(saturationLabel, 3, 3);
    gridLayout->addWidget(brightnessLabel, 3, 4);

    for (int index = 0; index < rowCount; ++index) {
        const CorrectionRowName &name = correctionRowNames[index];
        const bool offsets = index < correctionOffsetRows;
        // Grid rows 1 and 2, then 4 to 15 below the second title row.
        const int gridRow = offsets ? index + 1 : index + 2;
        Row &row = rows[size_t(index)];
        row.blob = correctionLabel(form, correctionName(name.prefix, "Blob"));
        row.label = correctionLabel(form, correctionName(name.prefix, "Label"), Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(row.blob, gridRow, 0);
        gridLayout->addWidget(row.label, gridRow, 1);
        for (int column = 0; column < 3; ++column) {
            auto *value = new DragValWidget(form);
            value->setObjectName(correctionName(
                name.prefix, offsets ? correctionOffsetSuffixes[column] : correctionSectorSuffixes[column]));
            gridLayout->addWidget(value, gridRow, column + 2);
            row.values[size_t(column)] = value;
        }
        QString resetName = correctionName("reset", name.prefix);
        resetName[5] = resetName[5].toUpper();
        row.reset = new QToolButton(form);
        row.reset->setObjectName(resetName + QStringLiteral("Button"));
        gridLayout->addWidget(row.reset, gridRow, 5);
    }
    retranslateUi(form);
}

void Ui::ColourCorrectionPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(correctionText("Form"));
    redTitleLabel->setText(correctionText("Red"));
    greenTitleLabel->setText(correctionText("Green"));
    blueTitleLabel->setText(correctionText("Blue"));
    hueLabel->setText(correctionText("Hue"));
    saturationLabel->setText(correctionText("Saturation"));
    brightnessLabel->setText(correctionText("Brightness"));
    for (int index = 0; index < rowCount; ++index) {
        rows[size_t(index)].label->setText(correctionText(correctionRowNames[index].name));
        rows[size_t(index)].reset->setText(correctionText("Reset"));
    }
}

ColourCorrectionPropertiesWidget::ColourCorrectionPropertiesWidget(
    const std::shared_ptr<PlatformConfiguration> &configuration, PresetEditor *editor, QWidget *parent)
    : StackingPropertiesWidgetContainer(parent),
      m_editor(editor),
      m_valueMapper(new QSignalMapper(this)),
      m_sectorResetMapper(new QSignalMapper(this)),
      m_offsetResetMapper(new QSignalMapper(this))
{
    setContentWidget(new UiPayload<Ui::ColourCorrectionPropertiesWidget>(this));

    for (int column = 0; column < 2; ++column)
        gridLayout->setColumnStretch(column, 0);
    for (int column = 2; column < 5; ++column)
        gridLayout->setColumnStretch(column, 1);
    gridLayout->setVerticalSpacing(1);

    const int side = int(dpiScaled(16));
    const QIcon resetIcon = iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")});

    connect(m_valueMapper, &QSignalMapper::mappedInt, this, &ColourCorrectionPropertiesWidget::sendValue);
    connect(m_sectorResetMapper, &QSignalMapper::mappedInt, this, &ColourCorrectionPropertiesWidget::resetSector);
    connect(m_offsetResetMapper, &QSignalMapper::mappedInt, this, &ColourCorrectionPropertiesWidget::resetOffsets);

    QWidget *previous = nullptr;
    for (int index = 0; index < rowCount; ++index) {
        Row &row = rows[size_t(index)];
        const bool offsets = index < correctionOffsetRows;
        const int sector = index - correctionOffsetRows;
        if (offsets)
            fillSwatch(row.blob, index == 0 ? QColor(255, 255, 255) : QColor(0, 0, 0), side);
        else
            fillSwatch(row.blob, QColor::fromHsv(30 * sector, 255, 255, 255), side);

        const int firstId = offsets ? correctionFirstValue + 3 * index : correctionFirstSectorValue + 3 * sector;
        for (int column = 0; column < 3; ++column) {
            DragValWidget *value = row.values[size_t(column)];
            setUpCorrectionValue(value, !offsets && column == 0);
            connect(value, &DragValWidget::valueChanged, m_valueMapper, qOverload<>(&QSignalMapper::map));
            m_valueMapper->setMapping(value, firstId + column);
            if (previous)
                setTabOrder(previous, value);
            previous = value;
        }

        row.reset->setIcon(resetIcon);
        row.reset->setAutoRaise(true);
        QSignalMapper *resetMapper = offsets ? m_offsetResetMapper : m_sectorResetMapper;
        connect(row.reset, &QToolButton::clicked, resetMapper, qOverload<>(&QSignalMapper::map));
        resetMapper->setMapping(row.reset, offsets ? index : sector);
        setTabOrder(previous, row.reset);
        previous = row.reset;
    }
    retranslateResetTips();

    setModel(configuration ? configuration->propertyModel(PropertyIds::ColourCorrection) : nullptr);
    if (QAction *reset = propertyAction(1))
        addAction(reset);
}

ColourCorrectionPropertiesWidget::~ColourCorrectionPropertiesWidget()
{
    disconnectChildren();
}

PropertyEditorsWidget::EditorFactory ColourCorrectionPropertiesWidget::editorFactory(PresetEditor *editor)
{
    const QPointer<PresetEditor> guarded(editor);
    return [guarded](const std::shared_ptr<PlatformConfiguration> &configuration,
                     PropertyId id) -> PropertiesWidgetContainer * {
        if (!configuration || !configuration->propertyModel(id))
            return nullptr;
        return new ColourCorrectionPropertiesWidget(configuration, guarded.data());
    };
}

void ColourCorrectionPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    retranslateResetTips();
}

void ColourCorrectionPropertiesWidget::retranslateResetTips()
{
    for (int index = 0; index < rowCount; ++index)
        rows[size_t(index)].reset->setToolTip(
            correctionText("Reset %1 to defaults").arg(correctionText(correctionRowNames[index].name)));
}

void ColourCorrectionPropertiesWidget::refreshProperties()
{
    for (int id = correctionFirstValue; id <= correctionLastValue; ++id)
        updatePropertyValue(id, modelValue(id));
}

void ColourCorrectionPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    if (!value.isValid())
        return;
    DragValWidget *widget = valueWidget(property);
    if (!widget)
        return;
    const bool blocked = widget->blockSignals(true);
    widget->setValue(value.toInt());
    widget->blockSignals(blocked);
}

DragValWidget *ColourCorrectionPropertiesWidget::valueWidget(int property) const
{
    if (property < correctionFirstValue || property > correctionLastValue)
        return nullptr;
    const int offset = property - correctionFirstValue;
    return rows[size_t(offset / 3)].values[size_t(offset % 3)];
}

void ColourCorrectionPropertiesWidget::sendValue(int property)
{
    auto *widget = qobject_cast<DragValWidget *>(m_valueMapper->mapping(property));
    if (!widget)
        return;
    setModelValue(property, QVariant(int(widget->value())));
}

void ColourCorrectionPropertiesWidget::resetSector(int sector)
{
    if (m_editor)
        m_editor->resetColourCorrectionColour(sector);
}

void ColourCorrectionPropertiesWidget::resetOffsets(int component)
{
    if (m_editor)
        m_editor->resetColourCorrectionRgbOffsets(component);
}
