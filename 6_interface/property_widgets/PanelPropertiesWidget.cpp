/*
 * Shows the properties of the selected panels: identity and version labels, the on-screen display
 * pad, the root node's name and actions, and tables of parameters and errors. setupUi builds the
 * form, and the constructor then adds the tables, binds the models and lines up the columns. Model
 * changes come in through updatePropertyValue and updatePropertyFlags, which fill the labels and
 * decide which parts are visible. Edits go the other way only for the root node name, through
 * commitRootNodeName; the parameter table edits its own model. The table heights are kept in the
 * settings.
 */
#include "property_widgets/PanelPropertiesWidget.h"

#include "property_widgets/DorskPropertiesWidget.h"
#include "property_widgets/PanelForm.h"
#include "property_widgets/PanelOsdControlWidget.h"
#include "property_widgets/Utf8LengthValidator.h"
#include "widgets/delegates/ProcessorParameterDelegate.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/settings/VersionedSettings.h"
#include "appengine/wall/PanelOsdController.h"
#include "models/CombinedPanelErrorModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/PanelConfigVersion.h"
#include "vortan_core/SoftwareVersion.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/NodeAddress.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

const QString parameterSplitterKey = QStringLiteral("Geometry/ParameterSplitter");
const QString errorSplitterKey = QStringLiteral("Geometry/PanelErrorSplitter");
// Used both as the first height of a new table and as the fallback when the settings hold no
// height.
constexpr int defaultTableHeight = 200;
// All 32 bits set; as the signed id that the error filter takes, this becomes -1.
constexpr uint noPanel = 4294967295u;
// These bits are tested on the raw property flags, for the firmware and the config version alike.
constexpr uint olderBit = 0x1000;
constexpr uint newerBit = 0x2000;
// Tested for the root node name only; it swaps the edit field for a plain label.
constexpr uint readOnlyNameBit = 0x0004;

QLabel *markerLabel(QWidget *form, const char *name)
{
    QLabel *label = PanelForm::rowLabel(form, name);
    label->setWordWrap(true);
    return label;
}

QString panelText(const char *source)
{
    return QCoreApplication::translate("PanelPropertiesWidget", source);
}

// A key that names one concrete panel type.
bool isConcreteKey(const FixTemplateKey &key)
{
    // One field with all bits set is enough to make the key not concrete, even if the other two
    // name something.
    return key.manufacturerId != 0xFFFF && key.familyId != 0xFF && key.productId != 0xFF;
}

QString nodeAddressText(const QVariant &value)
{
    // No value gives "...", while a value of another type or a zero address gives "Not
    // associated".
    if (!value.isValid())
        return QStringLiteral("...");
    if (!value.canConvert<NodeAddress>())
        return panelText("Not associated");
    const NodeAddress address = value.value<NodeAddress>();
    if (address.value == 0)
        return panelText("Not associated");
    QString text;
    // Takes the six upper bytes, from bits 56-63 down to bits 16-23, and leaves out the low 16
    // bits. An address of 0x0011223344550000 gives "00:11:22:33:44:55".
    for (int shift = 56; shift >= 16; shift -= 8) {
        if (!text.isEmpty())
            text += QLatin1Char(':');
        text += QStringLiteral("%1").arg(uint((address.value >> shift) & 0xFF), 2, 16, QLatin1Char('0'));
    }
    // A sub-slot other than 0 follows after a comma, so 3 adds ",3"; 0 adds nothing.
    if (address.subSlot() != 0)
        text += QStringLiteral(",%1").arg(address.subSlot());
    return text;
}

QString firmwareText(const QVariant &value)
{
    // "-" stands for no value at all, while "..." stands for a value that holds no usable version,
    // such as 0.0.0.
    if (!value.isValid())
        return QStringLiteral("-");
    if (!value.canConvert<SoftwareVersion>())
        return QStringLiteral("...");
    const auto version = value.value<SoftwareVersion>();
    if (version.major == 0 && version.minor == 0 && version.patch == 0)
        return QStringLiteral("...");
    return version.toString(false);
}

QString configVersionText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("-");
    if (!value.canConvert<PanelConfigVersion>())
        return QStringLiteral("...");
    const auto version = value.value<PanelConfigVersion>();
    const SoftwareVersion &number = version.version;
    // A revision of 0xFFFF counts as not known even when the version number is set, so the whole
    // text becomes "...".
    if ((number.major == 0 && number.minor == 0 && number.patch == 0) || version.revision == 0xFFFF)
        return QStringLiteral("...");
    return firmwareVersionToString(version);
}

QTableView *makeTable(const QPalette &palette)
{
    // Created without a parent; the constructor puts both tables into the splitter.
    auto *table = new QTableView;
    table->setFixedHeight(defaultTableHeight);
    table->setPalette(palette);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    return table;
}

} // namespace

// Builds the form in four rows: the value grid with the pad beside it, the root node box, the
// distribution unit's properties and the splitter for the tables. osdController must be set before
// the call, because the pad is given a reference to it. The tables are not made here; the
// constructor adds them to the splitter.
void Ui::PanelPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PanelPropertiesWidget"));
    form->resize(249, 369);
    topLayout = new QGridLayout(form);
    topLayout->setObjectName(QStringLiteral("topLayout"));

    widget = new QWidget(form);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(20, 20);
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    macAddressLabel = PanelForm::rowLabel(widget, "macAddressLabel");
    gridLayout->addWidget(macAddressLabel, 0, 0);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    nodeAddressDisplay = PanelForm::valueLabel(widget, "nodeAddressDisplay");
    nodeAddressDisplay->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    horizontalLayout_2->addWidget(nodeAddressDisplay);
    // Sits right after the address, whose Maximum size policy keeps it from growing and pushing
    // this label away; the spacer takes the remaining width.
    offlineLabel = new QLabel(widget);
    offlineLabel->setObjectName(QStringLiteral("offlineLabel"));
    horizontalLayout_2->addWidget(offlineLabel);
    horizontalLayout_2->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_2, 0, 1);

    serialNumberLabel = PanelForm::rowLabel(widget, "serialNumberLabel");
    gridLayout->addWidget(serialNumberLabel, 1, 0);
    serialNumberDisplay = PanelForm::valueLabel(widget, "serialNumberDisplay");
    serialNumberDisplay->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    gridLayout->addWidget(serialNumberDisplay, 1, 1);

    firmwareLabel = PanelForm::rowLabel(widget, "firmwareLabel");
    gridLayout->addWidget(firmwareLabel, 2, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    firmwareDisplay = PanelForm::valueLabel(widget, "firmwareDisplay");
    horizontalLayout->addWidget(firmwareDisplay);
    // The icon and its text are filled and shown only by updatePropertyFlags, when the version is
    // marked as older or newer.
    wrongFirmwareIconLabel = markerLabel(widget, "wrongFirmwareIconLabel");
    horizontalLayout->addWidget(wrongFirmwareIconLabel);
    wrongFirmwareLabel = markerLabel(widget, "wrongFirmwareLabel");
    horizontalLayout->addWidget(wrongFirmwareLabel);
    horizontalLayout->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout, 2, 1);

    panelConfigLabel = PanelForm::rowLabel(widget, "panelConfigLabel");
    gridLayout->addWidget(panelConfigLabel, 3, 0);
    horizontalLayout_panelConfig = new QHBoxLayout;
    horizontalLayout_panelConfig->setObjectName(QStringLiteral("horizontalLayout_panelConfig"));
    panelConfigDisplay = PanelForm::valueLabel(widget, "panelConfigDisplay");
    horizontalLayout_panelConfig->addWidget(panelConfigDisplay);
    wrongPanelConfigIconLabel = markerLabel(widget, "wrongPanelConfigIconLabel");
    horizontalLayout_panelConfig->addWidget(wrongPanelConfigIconLabel);
    wrongPanelConfigLabel = markerLabel(widget, "wrongPanelConfigLabel");
    horizontalLayout_panelConfig->addWidget(wrongPanelConfigLabel);
    horizontalLayout_panelConfig->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_panelConfig, 3, 1);
    topLayout->addWidget(widget, 0, 0);

    panelOsdControlWidget = new PanelOsdControlWidget(*osdController, form);
    panelOsdControlWidget->setObjectName(QStringLiteral("panelOsdControlWidget"));
    topLayout->addWidget(panelOsdControlWidget, 0, 1);

    rootNodeContainer = new QWidget(form);
    rootNodeContainer->setObjectName(QStringLiteral("rootNodeContainer"));
    rootNodeLayout = new QGridLayout(rootNodeContainer);
    rootNodeLayout->setObjectName(QStringLiteral("rootNodeLayout"));
    rootNodeLayout->setContentsMargins(0, 0, 0, 0);
    line = PanelForm::sunkenLine(rootNodeContainer, "line");
    rootNodeLayout->addWidget(line, 0, 0, 1, 2);
    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    rootNodeLabel = new QLabel(rootNodeContainer);
    rootNodeLabel->setObjectName(QStringLiteral("rootNodeLabel"));
    horizontalLayout_3->addWidget(rootNodeLabel);
    horizontalLayout_3->addItem(PanelForm::horizontalSpacer());
    // Each call appends a button to horizontalLayout_3, so the order of the calls below is the
    // order on screen. The spacer added before them pushes the buttons to the right.
    const auto toolButton = [this](const char *name) {
        auto *button = new QToolButton(rootNodeContainer);
        button->setObjectName(QString::fromLatin1(name));
        horizontalLayout_3->addWidget(button);
        return button;
    };
    configureRootNodeButton = toolButton("configureRootNodeButton");
    copyRootNodeConfigurationButton = toolButton("copyRootNodeConfigurationButton");
    pasteRootNodeConfigurationButton = toolButton("pasteRootNodeConfigurationButton");
    rootNodeLayout->addLayout(horizontalLayout_3, 1, 0, 1, 2);
    rootNodeNameLabel = PanelForm::rowLabel(rootNodeContainer, "rootNodeNameLabel");
    rootNodeLayout->addWidget(rootNodeNameLabel, 2, 0);
    horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    // The edit field and the label below share one cell and always get the same text; the
    // property's flags decide which of them is visible.
    rootNodeNameEdit = new QLineEdit(rootNodeContainer);
    rootNodeNameEdit->setObjectName(QStringLiteral("rootNodeNameEdit"));
    horizontalLayout_4->addWidget(rootNodeNameEdit);
    rootNodeNameDisplay = PanelForm::valueLabel(rootNodeContainer, "rootNodeNameDisplay");
    horizontalLayout_4->addWidget(rootNodeNameDisplay);
    rootNodeLayout->addLayout(horizontalLayout_4, 2, 1);
    topLayout->addWidget(rootNodeContainer, 1, 0, 1, 2);

    dorskPropertiesWidget = new ::DorskPropertiesWidget(form);
    dorskPropertiesWidget->setObjectName(QStringLiteral("dorskPropertiesWidget"));
    topLayout->addWidget(dorskPropertiesWidget, 2, 0, 1, 2);

    splitter = new VortanSplitter(form);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    topLayout->addWidget(splitter, 3, 0, 1, 2);

    // Has to come last, since it writes to the labels and buttons made above.
    retranslateUi(form);
}

void Ui::PanelPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(panelText("Form"));
    macAddressLabel->setText(panelText("MAC Address"));
    offlineLabel->setText(panelText("(Offline)"));
    serialNumberLabel->setText(panelText("Serial Number"));
    firmwareLabel->setText(panelText("Firmware"));
    panelConfigLabel->setText(panelText("Panel Config"));
    rootNodeLabel->setText(panelText("Root Node"));
    configureRootNodeButton->setText(panelText("Configure"));
    copyRootNodeConfigurationButton->setText(panelText("Copy"));
    pasteRootNodeConfigurationButton->setText(panelText("Paste"));
    rootNodeNameLabel->setText(panelText("Name"));
}

// The order of the steps matters: the display controller comes before the form, the form before
// the tables, and the tables and error filter before the property model, whose updates write to
// them. Column widths, tab order and stored heights follow once everything exists.
PanelPropertiesWidget::PanelPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                             QWidget *parent, Services services)
    : PropertiesWidgetContainer(parent)
{
    if (services.osdController) {
        osdController = services.osdController;
    } else {
        // Without a shared controller the widget makes and owns one, so that the pad always has an
        // object to refer to.
        m_ownOsdController = std::make_unique<PanelOsdController>(nullptr);
        osdController = m_ownOsdController.get();
    }
    // The form is built here, and setupUi dereferences osdController, so the choice above cannot
    // move below this line.
    setContentWidget(new UiPayload<Ui::PanelPropertiesWidget>(this));
    setCloseVisible(false);

    rootNodeLabel->setProperty("label_style", 1);
    for (QLabel *label :
         {nodeAddressDisplay, serialNumberDisplay, firmwareDisplay, panelConfigDisplay, rootNodeNameDisplay})
        label->setProperty("label_style", 2);
    for (QLabel *label : {wrongFirmwareLabel, wrongPanelConfigLabel, offlineLabel})
        label->setProperty("label_style", 4);

    QPalette tablePalette = palette();
    // A transparent base lets the background behind the tables show through, and the text is white
    // to go with it.
    tablePalette.setBrush(QPalette::All, QPalette::Base, QColor(Qt::transparent));
    tablePalette.setBrush(QPalette::All, QPalette::Text, QColor(Qt::white));

    m_olderPixmap = pixmapFromFile(QStringLiteral(":/icons/firmware_older_16x16.png"), 16);
    m_newerPixmap = pixmapFromFile(QStringLiteral(":/icons/firmware_newer_16x16.png"), 16);

    rootNodeNameEdit->setPlaceholderText(panelText("Unnamed"));
    // QLineEdit does not take ownership of a validator, so the field is made its parent. Text that
    // the validator does not accept also holds back editingFinished, and thus the commit.
    rootNodeNameEdit->setValidator(new Utf8LengthValidator(MaximumRootNodeNameBytes, rootNodeNameEdit));
    connect(rootNodeNameEdit, &QLineEdit::editingFinished, this, &PanelPropertiesWidget::commitRootNodeName);

    const int iconSide = int(dpiScaled(22));
    for (QToolButton *button :
         {configureRootNodeButton, copyRootNodeConfigurationButton, pasteRootNodeConfigurationButton}) {
        button->setIconSize(QSize(iconSide, iconSide));
        button->setAutoRaise(true);
    }

    m_parameterTable = makeTable(tablePalette);
    m_parameterTable->setObjectName(QStringLiteral("parameterTable"));
    // A view does not own its delegate either; this widget does, as its parent.
    m_parameterTable->setItemDelegate(new ProcessorParameterDelegate(services.profileProvider, this));

    // The cast gives null when the configuration's error object is not an item model, and the
    // filter is then created without a source.
    auto *errors = configuration ? dynamic_cast<QAbstractItemModel *>(configuration->combinedPanelErrors()) : nullptr;
    m_errorFilter = new ErrorModels::CombinedPanelErrorFilterModel(errors, this);

    m_errorTable = makeTable(tablePalette);
    m_errorTable->setObjectName(QStringLiteral("errorTable"));
    // The error table keeps this filter for good; a change of selection only changes the panel id
    // inside it.
    m_errorTable->setModel(m_errorFilter);
    m_errorTable->horizontalHeader()->resizeSection(0, 400);

    splitter->setOrientation(Qt::Vertical);
    splitter->addWidget(m_parameterTable);
    splitter->addWidget(m_errorTable);
    connect(splitter, &VortanSplitter::splitterMoved, this, &PanelPropertiesWidget::saveSplitterSize);

    setParameterModel(configuration ? dynamic_cast<QAbstractItemModel *>(configuration->parameterModel()) : nullptr);

    AbstractPropertyModel *bound = configuration ? configuration->propertyModel(PropertyIds::Panel) : nullptr;
    // Value updates may arrive from here on, and they use the error filter and both tables, which
    // is why those are made first.
    setModel(bound);
    if (bound) {
        // Actions 0 to 2 become actions of this widget, and a null one is skipped; 3 to 5 go to
        // the three root node buttons.
        for (int action = 0; action < 3; ++action) {
            if (QAction *made = bound->action(action))
                addAction(made);
        }
        // A default action also brings its own text, icon and enabled state, which replace the
        // button text set in retranslateUi.
        configureRootNodeButton->setDefaultAction(bound->action(3));
        copyRootNodeConfigurationButton->setDefaultAction(bound->action(4));
        pasteRootNodeConfigurationButton->setDefaultAction(bound->action(5));
    } else {
        // Without a model every value shows as having none.
        for (int property : {PanelObjectId, TemplateKey, NodeAddressProperty, FirmwareVersion, ConfigVersion,
                             SerialNumber, RootNodeName, Online, OsdSupported})
            updatePropertyValue(property, QVariant());
        // Empty flags lack the Visible bit, so the config version row and the root node box are
        // hidden and no older or newer marker shows.
        for (int property : {FirmwareVersion, ConfigVersion, RootNodeName})
            updatePropertyFlags(property, AbstractPropertyModel::Flags());
    }

    // The pad is a property view of its own on the same model and follows the display's enabled
    // state by itself.
    panelOsdControlWidget->setModel(bound);
    QSizePolicy osdPolicy = panelOsdControlWidget->sizePolicy();
    // The pad is hidden when the panels have no on-screen display. Keeping its space stops the
    // labels beside it from moving as the selection changes.
    osdPolicy.setRetainSizeWhenHidden(true);
    panelOsdControlWidget->setSizePolicy(osdPolicy);
    dorskPropertiesWidget->setModel(bound);

    // The label columns of the three grids line up, at the widest first cell.
    topLayout->activate();
    // The layouts are activated by hand because the widths below are read before the widget is
    // first shown.
    rootNodeLayout->activate();
    if (QLayout *dorskLayout = dorskPropertiesWidget->layout())
        dorskLayout->activate();
    const int labelWidth = std::max({topLayout->cellRect(0, 0).width(), rootNodeLayout->cellRect(1, 0).width(),
                                     dorskPropertiesWidget->labelColumnWidth()});
    // The widest of the three widths becomes the minimum for all: 90, 70 and 110 would give 110 in
    // each grid.
    topLayout->setColumnMinimumWidth(0, labelWidth);
    rootNodeLayout->setColumnMinimumWidth(0, labelWidth);
    dorskPropertiesWidget->setLabelColumnMinimumWidth(labelWidth);

    // Sets the Tab key's path: from the pad to the root node name and then to the parameter table.
    setTabOrder(panelOsdControlWidget, rootNodeNameEdit);
    setTabOrder(rootNodeNameEdit, m_parameterTable);
    dorskPropertiesWidget->chainTabOrder(m_parameterTable, m_errorTable);

    restoreSplitterSizes();
}

PanelPropertiesWidget::~PanelPropertiesWidget()
{
    // Members are destroyed before the QWidget base deletes the child widgets, so a pad left to
    // the base would outlive m_ownOsdController. Hence the explicit delete below.
    disconnectChildren();
    // The pad holds the display controller, which may be the panel's own.
    delete panelOsdControlWidget;
    panelOsdControlWidget = nullptr;
}

void PanelPropertiesWidget::setParameterModel(QAbstractItemModel *model)
{
    // Drops the link to the previous model, so that a reset of that one no longer touches the
    // table.
    disconnect(m_resetConnection);
    m_parameterModel = model;
    if (model) {
        // The view connects to modelReset inside setModel, ahead of the connection made below. Its
        // own reset, which closes all open editors, therefore runs first, and the editors opened
        // by the lambda survive.
        m_parameterTable->setModel(model);
        fitParameterNameColumn();
        m_resetConnection = connect(model, &QAbstractItemModel::modelReset, this, [this] {
            fitParameterNameColumn();
            openParameterEditors();
        });
    }
    // The distribution unit's widget gets the same model, null included, so both views always show
    // the same parameters.
    dorskPropertiesWidget->setParameterModel(model);
}

// The name column fits its contents; a model may have no columns before its first reset.
void PanelPropertiesWidget::fitParameterNameColumn()
{
    // Setting the mode of a section that the header does not have is an error in Qt, hence the
    // check. The call is repeated after a reset for models that get their columns only then.
    QHeaderView *header = m_parameterTable->horizontalHeader();
    if (header->count() > 0)
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

// Keeps an editor open in every editable cell of column 1, so that the controls are visible
// without a click. Only rows at the top level are visited.
void PanelPropertiesWidget::openParameterEditors()
{
    if (!m_parameterModel)
        return;
    for (int row = 0; row < m_parameterModel->rowCount(); ++row) {
        // Column 0 holds the name and column 1 the cell that can be edited.
        const QModelIndex index = m_parameterModel->index(row, 1);
        if (index.flags().testFlag(Qt::ItemIsEditable))
            m_parameterTable->openPersistentEditor(index);
    }
}

// Each table has its own key; a move reported for some other widget is not stored.
void PanelPropertiesWidget::saveSplitterSize(QWidget *widget, int size)
{
    if (widget == m_parameterTable)
        VersionedSettings::instance()->setValue(parameterSplitterKey, size);
    else if (widget == m_errorTable)
        VersionedSettings::instance()->setValue(errorSplitterKey, size);
}

void PanelPropertiesWidget::restoreSplitterSizes()
{
    VersionedSettings *settings = VersionedSettings::instance();
    // The tables have fixed heights, so the stored number is set as it is; with nothing stored it
    // is 200.
    m_parameterTable->setFixedHeight(settings->value(parameterSplitterKey, defaultTableHeight).toInt());
    m_errorTable->setFixedHeight(settings->value(errorSplitterKey, defaultTableHeight).toInt());
}

void PanelPropertiesWidget::commitRootNodeName()
{
    // Enter and every focus loss finish editing; an unchanged name would rewrite the cards' name
    // parameter each time.
    const QString text = rootNodeNameEdit->text();
    if (text == m_lastShownRootNodeName)
        return;
    // If the model refuses the name, its current value is read again, which puts it back in the
    // field and in m_lastShownRootNodeName. If it accepts, the text is remembered, so the focus
    // loss after Enter does not write a second time.
    if (!setModelValue(RootNodeName, text))
        refreshPropertyValue(RootNodeName);
    else
        m_lastShownRootNodeName = text;
}

// Lets the Online update find the panel type, which is not part of that update. A missing value or
// one of another type gives the fallback.
FixTemplateKey PanelPropertiesWidget::templateKey(FixTemplateKey fallback) const
{
    const QVariant value = modelValue(TemplateKey);
    if (!value.isValid() || !value.canConvert<FixTemplateKey>())
        return fallback;
    return value.value<FixTemplateKey>();
}

void PanelPropertiesWidget::updateParameterTableVisibility(const FixTemplateKey &key, const QVariant &online)
{
    // An unknown online state does not count as offline here, so the table stays, whereas the
    // "(Offline)" label does show for an unknown state.
    const bool offline = online.isValid() && !online.toBool();
    m_parameterTable->setVisible(isConcreteKey(key) && key != distributionUnitKey && !offline);
}

void PanelPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    const FixTemplateKey allOnes;
    switch (property) {
    case PanelObjectId: {
        // Without a value the id becomes noPanel, which the filter receives as -1, and the error
        // table is hidden.
        const uint id = value.isValid() ? value.toUInt() : noPanel;
        m_errorFilter->setPanelId(qint32(id));
        m_errorTable->setVisible(value.isValid() && id != noPanel);
        break;
    }
    case TemplateKey: {
        const FixTemplateKey key =
            value.isValid() && value.canConvert<FixTemplateKey>() ? value.value<FixTemplateKey>() : allOnes;
        // The distribution unit's widget takes the place of the parameter table: the visibility
        // rule called next hides the table for this same key, so the two are not shown together.
        dorskPropertiesWidget->setVisible(key == distributionUnitKey);
        // The table depends on two properties. Whichever changes, its case uses the new value it
        // was given and asks the model for the other one.
        updateParameterTableVisibility(key, modelValue(Online));
        break;
    }
    case NodeAddressProperty:
        nodeAddressDisplay->setText(nodeAddressText(value));
        break;
    case SerialNumber:
        if (!value.isValid())
            serialNumberDisplay->setText(QStringLiteral("-"));
        else if (value.toString().isEmpty())
            serialNumberDisplay->setText(QStringLiteral("..."));
        else
            serialNumberDisplay->setText(value.toString());
        break;
    case FirmwareVersion:
        firmwareDisplay->setText(firmwareText(value));
        break;
    case ConfigVersion:
        panelConfigDisplay->setText(configVersionText(value));
        break;
    case RootNodeName: {
        const QString text = value.isValid() ? value.toString() : QString();
        {
            const QSignalBlocker blocker(rootNodeNameEdit);
            // A new value from the model replaces the text in the field, including anything typed
            // but not yet committed.
            rootNodeNameEdit->setText(text);
        }
        rootNodeNameDisplay->setText(text);
        // Must follow each text put in the field, because commitRootNodeName compares with it to
        // tell an edit from an untouched name.
        m_lastShownRootNodeName = text;
        break;
    }
    case Online:
        // Hidden only for a known online state; no value shows the label as well.
        offlineLabel->setVisible(!value.isValid() || !value.toBool());
        updateParameterTableVisibility(templateKey(allOnes), value);
        break;
    case OsdSupported:
        panelOsdControlWidget->setVisible(value.isValid() && value.toBool());
        break;
    default:
        break;
    }
}

void PanelPropertiesWidget::showMarker(QLabel *icon, QLabel *text, AbstractPropertyModel::Flags flags)
{
    // Older is tested first and wins if both bits are set. With neither bit the former text and
    // picture stay, and the caller hides both labels.
    if (uint(flags) & olderBit) {
        text->setText(panelText("Older"));
        icon->setPixmap(m_olderPixmap);
    } else if (uint(flags) & newerBit) {
        text->setText(panelText("Newer"));
        icon->setPixmap(m_newerPixmap);
    }
}

void PanelPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    // Flags of 0x2000 set this and make showMarker choose "Newer"; flags without either bit hide
    // the marker.
    const bool wrong = (uint(flags) & (olderBit | newerBit)) != 0;
    switch (property) {
    case FirmwareVersion:
        showMarker(wrongFirmwareIconLabel, wrongFirmwareLabel, flags);
        wrongFirmwareIconLabel->setVisible(wrong);
        wrongFirmwareLabel->setVisible(wrong);
        break;
    case ConfigVersion:
        showMarker(wrongPanelConfigIconLabel, wrongPanelConfigLabel, flags);
        // The config version's marker also needs the Visible bit, because its whole row disappears
        // without it; the firmware row is always shown.
        wrongPanelConfigIconLabel->setVisible(visible && wrong);
        wrongPanelConfigLabel->setVisible(visible && wrong);
        panelConfigLabel->setVisible(visible);
        panelConfigDisplay->setVisible(visible);
        break;
    case RootNodeName: {
        // Exactly one of the edit field and the label is visible within the box, whichever way
        // this bit is set.
        const bool readOnly = (uint(flags) & readOnlyNameBit) != 0;
        rootNodeContainer->setVisible(visible);
        rootNodeNameEdit->setVisible(!readOnly);
        rootNodeNameDisplay->setVisible(readOnly);
        break;
    }
    default:
        break;
    }
}

// Reads every shown property from the model again, values first and then flags. Without a model it
// returns at once, which leaves the placeholders set by the constructor in place.
void PanelPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (int property : {PanelObjectId, TemplateKey, NodeAddressProperty, FirmwareVersion, ConfigVersion, SerialNumber,
                         RootNodeName, Online, OsdSupported})
        refreshPropertyValue(property);
    for (int property : {FirmwareVersion, ConfigVersion, RootNodeName})
        refreshPropertyFlags(property);
}

void PanelPropertiesWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    // The placeholder is set in the constructor rather than in retranslateUi, so a change of
    // language has to set it again here.
    rootNodeNameEdit->setPlaceholderText(panelText("Unnamed"));
}
