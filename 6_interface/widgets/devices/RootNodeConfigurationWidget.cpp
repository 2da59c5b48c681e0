/*
 * Lets the user fill each port of a root node with sub-devices, and turns the caller's flat slot
 * array into one list model per port and back. setRootNodeTemplate builds the ports and their
 * limits and has to come before setConfiguration, which without ports finds no model to load a
 * slot into. From then on edits touch the port models alone, until accept or resetToDefaults has
 * storeConfiguration write them to the array. The current port is the shared state: when it or its
 * rows change, updateTypeFilter and then updateCountRange bring the type box, count field and Add
 * button into line. Signal mappers turn clicks and selection changes into port numbers.
 */
#include "widgets/devices/RootNodeConfigurationWidget.h"

#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IconFiles.h"

#include "vortan_core/Log.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QSignalMapper>
#include <QSpacerItem>

#include <algorithm>

namespace {

// Must equal the size of the Slots array, because the load and store loops index the array up to
// this bound.
constexpr int RootNodeSlotCount = 255;
const QColor RootNodePortColour(32, 64, 128);

// Ports count from 0 in the code and from 1 on screen: port 0 reads "Port 1". The translation
// context is spelled out because this is a free function.
QString portCaption(int port)
{
    return QCoreApplication::translate("RootNodeConfigurationWidget", "Port %1").arg(port + 1);
}

// An invalid index, or a row without a key under this role, gives a default key instead of
// failing.
FixTemplateKey keyOfIndex(const QModelIndex &index)
{
    const QVariant value = index.data(RootNodeRoles::SubDeviceKeyRole);
    return value.canConvert<FixTemplateKey>() ? value.value<FixTemplateKey>() : FixTemplateKey();
}

} // namespace

// ---- The port widget ----

RootNodePortWidget::RootNodePortWidget(QWidget *parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_list(new QListView(this))
{
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setProperty("label_style", 1);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *layout = new QVBoxLayout(this);
    const int spacing = int(dpiScaled(4.0));
    layout->setContentsMargins(spacing, spacing, spacing, spacing);
    layout->setSpacing(spacing);
    layout->addWidget(m_caption, 0);
    layout->addWidget(m_list, 1);
    // The filter watches the port itself, its caption and the list's viewport. Item views receive
    // their mouse events on the viewport, so a filter on the list would miss them.
    installEventFilter(this);
    m_caption->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void RootNodePortWidget::setText(const QString &text)
{
    m_caption->setText(text);
}

QString RootNodePortWidget::text() const
{
    return m_caption->text();
}

void RootNodePortWidget::setModel(RootNodeSubDevicesModel *model, QItemSelectionModel *selection)
{
    m_list->setModel(model);
    // Comes after setModel, which installs a fresh selection model of its own, and needs a
    // selection model built on the same item model.
    m_list->setSelectionModel(selection);
}

void RootNodePortWidget::setSelected(bool selected)
{
    m_selected = selected;
    // The list has no selection model until setModel has run. Clearing the selection emits
    // selectionChanged, which comes back to the dialog while selectPort is still running.
    if (!selected && m_list->selectionModel())
        m_list->selectionModel()->clearSelection();
    update();
}

void RootNodePortWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(RootNodePortColour, 1));
    painter.setBrush(m_selected ? QBrush(RootNodePortColour) : QBrush(Qt::NoBrush));
    const double radius = dpiScaled(4.0);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), radius, radius, Qt::AbsoluteSize);
}

// A press anywhere in the port emits clicked, the list included, but only presses outside the list
// are consumed. A double click begins with an ordinary press, so the port is already current when
// its rows are selected.
bool RootNodePortWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit clicked();
        // On the list the press goes on, so that rows can be selected.
        return watched != m_list->viewport();
    case QEvent::MouseButtonDblClick:
        m_list->selectAll();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---- The form ----

void Ui::RootNodeConfigurationWidget::setupUi(QDialog *form)
{
    form->setObjectName(QStringLiteral("RootNodeConfigurationWidget"));
    form->resize(600, 400);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    nameLabel = new QLabel(form);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(nameLabel, 0, 0);
    nameEdit = new QLineEdit(form);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    gridLayout->addWidget(nameEdit, 0, 1);
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(label_2, 1, 0);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    typeEdit = new QComboBox(form);
    typeEdit->setObjectName(QStringLiteral("typeEdit"));
    typeEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout_3->addWidget(typeEdit);
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout_3->addWidget(label);
    countEdit = new QSpinBox(form);
    countEdit->setObjectName(QStringLiteral("countEdit"));
    horizontalLayout_3->addWidget(countEdit);
    addButton = new QPushButton(form);
    addButton->setObjectName(QStringLiteral("addButton"));
    horizontalLayout_3->addWidget(addButton);
    deleteButton = new QPushButton(form);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // Nothing is selected yet; onPortSelectionChanged enables the button once a port has selected
    // rows.
    deleteButton->setEnabled(false);
    horizontalLayout_3->addWidget(deleteButton);
    clearAllPortsButton = new QPushButton(form);
    clearAllPortsButton->setObjectName(QStringLiteral("clearAllPortsButton"));
    horizontalLayout_3->addWidget(clearAllPortsButton);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout_3, 1, 1);
    portWidgetFrame = new QWidget(form);
    portWidgetFrame->setObjectName(QStringLiteral("portWidgetFrame"));
    portWidgetFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    portFrameLayout = new QVBoxLayout(portWidgetFrame);
    portFrameLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(portWidgetFrame, 2, 0, 1, 2);
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    resetButton = new QToolButton(form);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    resetButton->setAutoRaise(true);
    resetButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    resetButton->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    horizontalLayout_4->addWidget(resetButton);
    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    // Return adds devices in the count field; it never closes the dialog.
    for (QAbstractButton *button : buttonBox->buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setDefault(false);
            push->setAutoDefault(false);
        }
    }
    horizontalLayout_4->addWidget(buttonBox);
    gridLayout->addLayout(horizontalLayout_4, 3, 0, 1, 2);
    // accept is virtual, so OK reaches the dialog's own override, which stores the slots before
    // closing.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, form, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, form, &QDialog::reject);
    retranslateUi(form);
}

void Ui::RootNodeConfigurationWidget::retranslateUi(QWidget *form)
{
    const char *context = "RootNodeConfigurationWidget";
    form->setWindowTitle(QCoreApplication::translate(context, "Configure Root Node"));
    nameLabel->setText(QCoreApplication::translate(context, "Name"));
    label_2->setText(QCoreApplication::translate(context, "Sub-fixture"));
    label->setText(QCoreApplication::translate(context, "Count"));
    addButton->setText(QCoreApplication::translate(context, "Add devices"));
    deleteButton->setText(QCoreApplication::translate(context, "Delete"));
    clearAllPortsButton->setText(QCoreApplication::translate(context, "Clear all ports"));
    resetButton->setText(QCoreApplication::translate(context, "Reset to defaults"));
}

// ---- The dialog ----

RootNodeConfigurationWidget::RootNodeConfigurationWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_supportedModel(new SupportedSubDevicesModel(this)),
      m_filterModel(new SupportedSubDevicesFilterModel(this)),
      m_portRow(new PortRow(portWidgetFrame)),
      m_clickMapper(new QSignalMapper(this)),
      m_selectionMapper(new QSignalMapper(this))
{
    // The base constructor has to have built the form by now, since the port row and this body use
    // its widgets. The type box gets its model before currentIndexChanged is connected, so
    // onTypeChanged does not run during this set-up.
    m_filterModel->setSourceModel(m_supportedModel);
    typeEdit->setModel(m_filterModel);
    portFrameLayout->addWidget(m_portRow);
    m_portRow->hide();
    connect(typeEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RootNodeConfigurationWidget::onTypeChanged);
    connect(m_clickMapper, &QSignalMapper::mappedInt, this, &RootNodeConfigurationWidget::selectPort);
    connect(m_selectionMapper, &QSignalMapper::mappedInt, this, &RootNodeConfigurationWidget::onPortSelectionChanged);
    connect(addButton, &QPushButton::clicked, this, &RootNodeConfigurationWidget::addDevices);
    connect(deleteButton, &QPushButton::clicked, this, &RootNodeConfigurationWidget::deleteSelectedDevices);
    connect(clearAllPortsButton, &QPushButton::clicked, this, &RootNodeConfigurationWidget::clearAllPorts);
    connect(resetButton, &QToolButton::clicked, this, &RootNodeConfigurationWidget::resetToDefaults);
    countEdit->installEventFilter(this);
    updateCountRange();
}

RootNodeConfigurationWidget::~RootNodeConfigurationWidget()
{
    // The port lists go before the models they show.
    delete m_portRow;
    m_portRow = nullptr;
    // The port models are created without a parent, so they are deleted here by hand.
    for (Port &port : m_ports)
        deletePort(port);
}

// The selection model is a QObject child of its item model. Deleting the model first would destroy
// the selection too and leave the next delete with a dangling pointer. Resetting the pair to null
// makes a repeated call harmless.
void RootNodeConfigurationWidget::deletePort(Port &port)
{
    delete port.selection;
    delete port.model;
    port = Port();
}

// The width of one port's window in the slot array. It divides 256, not 255, so 4 ports get 64
// slots each and port 1 starts at slot 64. Zero means there are no ports, and callers test for it
// before dividing by it.
int RootNodeConfigurationWidget::stride() const
{
    return m_portCount > 0 ? 256 / m_portCount : 0;
}

// Negative numbers stand for no port (-1, or -2 before the first selection) and have to be caught
// before the cast to unsigned.
RootNodePortWidget *RootNodeConfigurationWidget::portWidget(int port) const
{
    return port >= 0 ? m_portRow->widget(unsigned(port)) : nullptr;
}

RootNodeSubDevicesModel *RootNodeConfigurationWidget::portModel(int port) const
{
    return port >= 0 && size_t(port) < m_ports.size() ? m_ports[size_t(port)].model : nullptr;
}

QItemSelectionModel *RootNodeConfigurationWidget::portSelection(int port) const
{
    return port >= 0 && size_t(port) < m_ports.size() ? m_ports[size_t(port)].selection : nullptr;
}

void RootNodeConfigurationWidget::setRootNodeTemplate(const FixtureTemplate &rootNode)
{
    m_supportedModel->setRootNodeTemplate(rootNode);
    m_filterModel->setGroupFilterEnabled(false);
    if (m_supportedModel->rowCount() > 0)
        typeEdit->setCurrentIndex(0);
    m_subDevices = rootNode.subDevices;
    // Each port has a window of 256 / ports slots: a template with more than 256 ports has none,
    // and gets no configuration.
    m_portCount = rootNode.portCount > 256 ? 0 : std::min<int>(rootNode.portCount, RootNodeSlotCount);
    if (rootNode.portCount > 256) {
        logMessage(LogPriorities::Warning, "Root node %s: %u ports leave no slots; not configurable",
                   qPrintable(rootNode.key.toString()), unsigned(rootNode.portCount));
    }
    const size_t ports = size_t(m_portCount);
    for (size_t index = ports; index < m_ports.size(); ++index)
        deletePort(m_ports[index]);
    m_portRow->resize(unsigned(ports));
    m_ports.resize(ports);
    quint32 budget = RootNodeSlotCount;
    for (size_t index = 0; index < ports; ++index) {
        Port &port = m_ports[index];
        auto *model = new RootNodeSubDevicesModel();
        auto *selection = new QItemSelectionModel(model);
        // A port's devices stay within its own window of slotKeys, so none overwrites the next port's.
        const quint32 limit = std::min({quint32(rootNode.maxDevicesPerPort), budget, quint32(stride())});
        budget -= limit;
        model->setDeviceLimit(limit);
        model->setPixelLimit(rootNode.maxPixelsPerPort);
        RootNodePortWidget *widget = m_portRow->widget(unsigned(index));
        widget->setText(portCaption(int(index)));
        widget->setModel(model, selection);
        // The old models go only after the widget has been given the new ones, so the list does
        // not lose a model it is still showing.
        deletePort(port);
        port = Port{model, selection};
        m_clickMapper->setMapping(widget, int(index));
        // A widget that stays in the row when another template is set must not be connected twice.
        // The selection model below is new each time and needs no such guard.
        connect(widget, &RootNodePortWidget::clicked, m_clickMapper, qOverload<>(&QSignalMapper::map),
                Qt::UniqueConnection);
        m_selectionMapper->setMapping(selection, int(index));
        connect(selection, &QItemSelectionModel::selectionChanged, m_selectionMapper, qOverload<>(&QSignalMapper::map));
    }
    selectPort(m_portCount > 0 ? 0 : -1);
}

// A name equal to the default is shown as an empty field with the default as placeholder, and
// name() turns that back into the default. Without a default both are empty, and so is name().
void RootNodeConfigurationWidget::setName(const QString &name, const QString &defaultName)
{
    if (!defaultName.isEmpty()) {
        nameEdit->setText(name == defaultName ? QString() : name);
        nameEdit->setPlaceholderText(defaultName);
        nameEdit->setEnabled(true);
    } else {
        nameEdit->clear();
        nameEdit->setPlaceholderText(QString());
        nameEdit->setEnabled(false);
    }
}

void RootNodeConfigurationWidget::setConfiguration(Slots &slotKeys)
{
    m_slots = &slotKeys;
    const int window = stride();
    if (window > 0) {
        for (int slot = 0; slot < RootNodeSlotCount; ++slot) {
            const FixTemplateKey &key = slotKeys[size_t(slot)];
            // Empty slots are skipped, so gaps close: with 4 ports, keys in slots 64 and 66 become
            // the first two rows of port 1 and are stored back to 64 and 65.
            if (!key.isComplete())
                continue;
            // Slots past the last window have no port: with 6 ports the stride is 42, and slots
            // 252 to 254 map to port 6, for which portModel returns null.
            if (RootNodeSubDevicesModel *model = portModel(slot / window))
                model->addSubDevices(1, key, subDeviceGroup(key));
        }
    }
    // The first port was selected while its model was still empty, so the filter and the count
    // have to be worked out again from the loaded rows.
    updateTypeFilter();
    updateCountRange();
}

QString RootNodeConfigurationWidget::name() const
{
    const QString text = nameEdit->text();
    return text.isEmpty() ? nameEdit->placeholderText() : text;
}

// Types the template does not list share the group -1.
int RootNodeConfigurationWidget::subDeviceGroup(const FixTemplateKey &key) const
{
    const auto found = m_subDevices.find(key);
    return found == m_subDevices.end() ? -1 : found->second;
}

void RootNodeConfigurationWidget::storeConfiguration()
{
    if (!m_slots)
        return;
    // Clearing first empties the slots of removed devices, as the loop writes only rows that
    // exist. Row 2 of port 1 with 4 ports goes to slot 1 x 64 + 2 = 66.
    m_slots->fill(FixTemplateKey());
    const int window = stride();
    for (int port = 0; port < m_portCount; ++port) {
        RootNodeSubDevicesModel *model = portModel(port);
        for (int row = 0; row < model->rowCount(); ++row) {
            const FixTemplateKey key = keyOfIndex(model->index(row));
            const int slot = port * window + row;
            if (key.isComplete() && slot < RootNodeSlotCount)
                (*m_slots)[size_t(slot)] = key;
        }
    }
}

void RootNodeConfigurationWidget::selectPort(int index)
{
    if (index == m_currentPort)
        return;
    // The old port is deselected while it is still m_currentPort. Clearing its selection calls
    // onPortSelectionChanged and so selectPort with the old number, which returns at once; had
    // m_currentPort already moved on, that call would switch back to the old port.
    if (RootNodePortWidget *old = portWidget(m_currentPort))
        old->setSelected(false);
    m_currentPort = index;
    if (RootNodePortWidget *now = portWidget(m_currentPort))
        now->setSelected(true);
    updateTypeFilter();
    updateCountRange();
    deleteButton->setEnabled(false);
}

void RootNodeConfigurationWidget::onPortSelectionChanged(int index)
{
    // Selecting rows also makes their port current. selectPort disables the Delete button on a
    // change of port, so the button's state is decided after it.
    selectPort(index);
    QItemSelectionModel *selection = portSelection(index);
    deleteButton->setEnabled(selection && !selection->selectedIndexes().isEmpty());
}

void RootNodeConfigurationWidget::onTypeChanged(int index)
{
    // All ones serves as "no usable type": dividing any smaller number of free pixels by it gives
    // 0, which disables adding. It also stays when the template is not found.
    m_pixelsPerDevice = 0xFFFFFFFFu;
    if (index != -1) {
        const FixTemplateKey key = keyOfIndex(m_filterModel->index(index, 0));
        if (const std::shared_ptr<const FixtureTemplate> type = findFixtureTemplate(key, nullptr)) {
            // Multiplied in 64 bits and then capped, so that a large product cannot wrap round to
            // a small pixel count.
            const quint64 pixels = quint64(type->horizontalPixels) * type->verticalPixels;
            m_pixelsPerDevice = quint32(std::min<quint64>(pixels, 0xFFFFFFFFu));
        }
    }
    updateCountRange();
}

// Offers as many devices as both limits still allow. With a device limit of 64, 60 rows, 1000 free
// pixels and 300 pixels per device, places allow 4 and pixels allow 3, so the range is 1 to 3.
// With no room left, the field and the Add button are disabled.
void RootNodeConfigurationWidget::updateCountRange()
{
    if (RootNodeSubDevicesModel *model = portModel(m_currentPort)) {
        const quint32 rows = quint32(model->rowCount());
        const quint32 byDevices = model->deviceLimit() > rows ? model->deviceLimit() - rows : 0;
        const quint32 freePixels = model->pixelLimit() - model->usedPixels();
        // A type without pixels is limited by the device places alone.
        const quint32 byPixels = m_pixelsPerDevice == 0 ? byDevices : freePixels / m_pixelsPerDevice;
        const int n = int(std::min({byDevices, byPixels, quint32(RootNodeSlotCount)}));
        if (n > 0) {
            countEdit->setRange(1, n);
            countEdit->setValue(1);
            countEdit->setEnabled(true);
            // Focus and selected text let the user type the next count and press Return straight
            // away.
            countEdit->setFocus(Qt::OtherFocusReason);
            countEdit->selectAll();
            addButton->setEnabled(true);
            return;
        }
    }
    countEdit->clear();
    countEdit->setEnabled(false);
    addButton->setEnabled(false);
}

void RootNodeConfigurationWidget::updateTypeFilter()
{
    RootNodeSubDevicesModel *model = portModel(m_currentPort);
    // An empty port accepts any type; the devices already on a port restrict the choice to their
    // group.
    if (!model || model->rowCount() == 0) {
        m_filterModel->setGroupFilterEnabled(false);
        return;
    }
    // The group is set before the filter is switched on, so that switching it on does not apply
    // the group of an earlier port.
    m_filterModel->setGroup(model->commonGroup());
    m_filterModel->setGroupFilterEnabled(true);
}

void RootNodeConfigurationWidget::addDevices()
{
    const int index = typeEdit->currentIndex();
    RootNodeSubDevicesModel *model = portModel(m_currentPort);
    if (index == -1 || !model)
        return;
    const FixTemplateKey key = keyOfIndex(m_filterModel->index(index, 0));
    model->addSubDevices(countEdit->value(), key, subDeviceGroup(key));
    // The filter goes first, as it can change the current type and with it the pixels per device
    // that the count range depends on.
    updateTypeFilter();
    updateCountRange();
    portSelection(m_currentPort)->clear();
}

void RootNodeConfigurationWidget::deleteSelectedDevices()
{
    RootNodeSubDevicesModel *model = portModel(m_currentPort);
    if (!model)
        return;
    QModelIndexList selected = portSelection(m_currentPort)->selectedIndexes();
    // Rows are removed in ascending order, each shifted by the number already gone: for rows 2 and
    // 5, row 2 goes first and the other is then row 4. Unsorted rows would make this shift wrong.
    std::sort(selected.begin(), selected.end());
    int removed = 0;
    for (const QModelIndex &index : selected)
        model->removeRows(index.row() - removed++, 1);
    updateTypeFilter();
    updateCountRange();
}

void RootNodeConfigurationWidget::clearAllPorts()
{
    for (Port &port : m_ports)
        port.model->clear();
    updateTypeFilter();
    updateCountRange();
    // Set by hand, because a model reset empties a selection without emitting selectionChanged.
    deleteButton->setEnabled(false);
}

void RootNodeConfigurationWidget::resetToDefaults()
{
    nameEdit->clear();
    clearAllPorts();
    // The ports are empty by now, so this fills the caller's array with default keys. The dialog
    // then closes with its own result code, which lets the caller tell a reset from OK.
    storeConfiguration();
    done(ResetToDefaults);
}

void RootNodeConfigurationWidget::accept()
{
    storeConfiguration();
    done(Accepted);
}

bool RootNodeConfigurationWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == countEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the keypad's key. Consuming the event keeps it from the spin box and the
        // dialog, so Return adds devices and the dialog stays open.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addDevices();
            return true;
        }
    }
    return TranslatableWidget::eventFilter(watched, event);
}
