/*
 * Collects the settings of a new project in one data struct and hands it to the project delegate.
 * setPlatform comes first: it fills the size list, shows the sections that the processor supports
 * and calls reset() to put the defaults in place. After that the controls write their values
 * straight into the struct through their signals, so code that changes a control under a signal
 * blocker must set the matching field itself. Create runs validate(), fixes the file path, calls
 * the delegate and resets the page; Cancel just resets it. The capacity also passes through the
 * custom editor, which may report it back.
 */
#include "widgets/project/CreateProjectWidget.h"

#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/project/CableRedundancyEditWidget.h"
#include "widgets/project/CanvasCapacityWidget.h"

#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "models/CanvasCapacityModel.h"
#include "os/files/FileSystem.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_objects/ModelNames.h"
#include "zentavo_session_data/ProjectLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the new widget; putting it into a layout is left to the caller.
template<typename Widget> Widget *named(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame *sunkenLine(QWidget *parent, const char *name)
{
    auto *line = named<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A named widget in one cell of a grid (spanning columns where given).
template<typename Widget>
Widget *placed(QGridLayout *grid, QWidget *parent, const char *name, int row, int column, int columns = 1)
{
    auto *widget = named<Widget>(parent, name);
    grid->addWidget(widget, row, column, 1, columns);
    return widget;
}

// The grid becomes the container's own layout. Its margins are zero so that the sections are
// indented by the outer grid alone and line up with each other.
QGridLayout *innerGrid(QWidget *container, const char *name)
{
    auto *grid = new QGridLayout(container);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// The row has no parent yet; it is owned once the caller adds it to a grid with addLayout. Its
// widgets are created with the section's container as their parent.
QHBoxLayout *innerRow(const char *name)
{
    auto *row = new QHBoxLayout();
    row->setObjectName(QString::fromLatin1(name));
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Takes up the spare width of a row, so that the controls before it stay at their natural size on
// the left. The layout it is added to owns it.
QSpacerItem *expandingSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The row whose capacity equals the given one field by field, -1 when none does. Not
// QComboBox::findData: QVariant compares a type without registered comparators by its bytes,
// padding included, so equal capacities need not match.
int rowOfCapacity(const QComboBox *box, const CanvasCapacity &capacity)
{
    for (int row = 0; row < box->count(); ++row) {
        const QVariant data = box->itemData(row);
        if (data.canConvert<CanvasCapacity>() && data.value<CanvasCapacity>() == capacity)
            return row;
    }
    return -1;
}

// Used as a mask: either feature alone is enough to show the redundancy section, whose two halves
// are then shown one by one.
constexpr quint64 RedundancyFeatures = PlatformFeature::CableRedundancy | PlatformFeature::ProcessorRedundancy;

} // namespace

// Builds the page as a column of section containers, each with its own grid. A section's separator
// line lies inside its container, so hiding the container removes heading, line and controls
// together and leaves no stray line. The row numbers of the outer grid have gaps, which cost
// nothing because empty rows have no height.
void Ui::CreateProjectWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("CreateProjectWidget"));
    form->resize(539, 531);
    gridLayout_5 = new QGridLayout(form);
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));

    platformContainer = named<QWidget>(form, "platformContainer");
    gridLayout = innerGrid(platformContainer, "gridLayout");
    platformSectionLabel = placed<QLabel>(gridLayout, platformContainer, "platformSectionLabel", 0, 0, 2);
    platformLabel = placed<QLabel>(gridLayout, platformContainer, "platformLabel", 1, 0);
    horizontalLayout_2 = innerRow("horizontalLayout_2");
    platformEdit = named<QComboBox>(platformContainer, "platformEdit");
    horizontalLayout_2->addWidget(platformEdit);
    horizontalLayout_2->addItem(expandingSpacer());
    gridLayout->addLayout(horizontalLayout_2, 1, 1);
    platformLine = sunkenLine(platformContainer, "platformLine");
    gridLayout->addWidget(platformLine, 2, 0, 1, 2);
    gridLayout_5->addWidget(platformContainer, 0, 0);

    nameContainer = named<QWidget>(form, "nameContainer");
    gridLayout_4 = innerGrid(nameContainer, "gridLayout_4");
    nameSectionLabel = placed<QLabel>(gridLayout_4, nameContainer, "nameSectionLabel", 0, 1, 2);
    nameLabel = named<QLabel>(nameContainer, "nameLabel");
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout_4->addWidget(nameLabel, 1, 1);
    nameEdit = placed<QLineEdit>(gridLayout_4, nameContainer, "nameEdit", 1, 2);
    locationLabel = named<QLabel>(nameContainer, "locationLabel");
    locationLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout_4->addWidget(locationLabel, 2, 1);
    locationLayout = innerRow("locationLayout");
    directoryEdit = named<QLineEdit>(nameContainer, "directoryEdit");
    directoryEdit->setReadOnly(true);
    locationLayout->addWidget(directoryEdit);
    browseButton = named<QPushButton>(nameContainer, "browseButton");
    locationLayout->addWidget(browseButton);
    gridLayout_4->addLayout(locationLayout, 2, 2);
    gridLayout_5->addWidget(nameContainer, 3, 0);

    canvasContainer = named<QWidget>(form, "canvasContainer");
    gridLayout_11 = innerGrid(canvasContainer, "gridLayout_11");
    canvasLine = sunkenLine(canvasContainer, "canvasLine");
    gridLayout_11->addWidget(canvasLine, 0, 0);
    canvasSectionLabel = placed<QLabel>(gridLayout_11, canvasContainer, "canvasSectionLabel", 1, 0);
    horizontalLayout_10 = innerRow("horizontalLayout_10");
    canvasSizeEdit = named<QComboBox>(canvasContainer, "canvasSizeEdit");
    horizontalLayout_10->addWidget(canvasSizeEdit);
    horizontalLayout_10->addItem(expandingSpacer());
    gridLayout_11->addLayout(horizontalLayout_10, 2, 0);
    // The leading :: is needed: inside a member of a Ui struct the plain name would find the form
    // struct Ui::CanvasCapacityWidget instead of the widget class.
    canvasCapacityWidget = placed<::CanvasCapacityWidget>(gridLayout_11, canvasContainer, "canvasCapacityWidget", 3, 0);
    canvasSizeWarningLabel = placed<QLabel>(gridLayout_11, canvasContainer, "canvasSizeWarningLabel", 4, 0);
    lowLatencyEdit = placed<QCheckBox>(gridLayout_11, canvasContainer, "lowLatencyEdit", 5, 0);
    enableHdrEdit = placed<QCheckBox>(gridLayout_11, canvasContainer, "enableHdrEdit", 6, 0);
    gridLayout_5->addWidget(canvasContainer, 4, 0);

    colourCorrectionContainer = named<QWidget>(form, "colourCorrectionContainer");
    gridLayout_7 = innerGrid(colourCorrectionContainer, "gridLayout_7");
    colourCorrectionLine = sunkenLine(colourCorrectionContainer, "colourCorrectionLine");
    gridLayout_7->addWidget(colourCorrectionLine, 0, 0);
    colourCorrectionSectionLabel =
        placed<QLabel>(gridLayout_7, colourCorrectionContainer, "colourCorrectionSectionLabel", 1, 0);
    enableSeamCorrectionBox =
        placed<QCheckBox>(gridLayout_7, colourCorrectionContainer, "enableSeamCorrectionBox", 2, 0);
    enableModuleCorrectionBox =
        placed<QCheckBox>(gridLayout_7, colourCorrectionContainer, "enableModuleCorrectionBox", 3, 0);
    gridLayout_5->addWidget(colourCorrectionContainer, 5, 0);

    redundancyContainer = named<QWidget>(form, "redundancyContainer");
    redundancyLayout = innerGrid(redundancyContainer, "redundancyLayout");
    redundancyLine = sunkenLine(redundancyContainer, "redundancyLine");
    redundancyLayout->addWidget(redundancyLine, 0, 0);
    redundancySectionLabel = placed<QLabel>(redundancyLayout, redundancyContainer, "redundancySectionLabel", 1, 0);
    cableRedundancyContainer = placed<QWidget>(redundancyLayout, redundancyContainer, "cableRedundancyContainer", 2, 0);
    failoverContainer = named<QWidget>(redundancyContainer, "failoverContainer");
    failoverLayout = innerGrid(failoverContainer, "failoverLayout");
    failoverLabel = placed<QLabel>(failoverLayout, failoverContainer, "failoverLabel", 0, 0);
    horizontalLayout_4 = innerRow("horizontalLayout_4");
    failoverEdit = named<SegmentedControl>(failoverContainer, "failoverEdit");
    horizontalLayout_4->addWidget(failoverEdit);
    horizontalLayout_4->addItem(expandingSpacer());
    failoverLayout->addLayout(horizontalLayout_4, 0, 1);
    redundancyLayout->addWidget(failoverContainer, 3, 0);
    gridLayout_5->addWidget(redundancyContainer, 8, 0);

    line = sunkenLine(form, "line");
    gridLayout_5->addWidget(line, 9, 0);

    horizontalLayout = innerRow("horizontalLayout");
    createButton = named<QPushButton>(form, "createButton");
    horizontalLayout->addWidget(createButton);
    cancelButton = named<QPushButton>(form, "cancelButton");
    horizontalLayout->addWidget(cancelButton);
    horizontalLayout->addItem(expandingSpacer());
    gridLayout_5->addLayout(horizontalLayout, 10, 0);
    // The last row takes the spare height, which keeps the sections together at the top when some
    // of them are hidden.
    gridLayout_5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 11, 0);
}

// Sets the texts that are fixed in the form. The loop check boxes and the failover choices get
// theirs in retranslate(), because they depend on the platform or on item data.
void Ui::CreateProjectWidget::retranslateUi(QWidget *)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("CreateProjectWidget", source); };
    platformSectionLabel->setText(text("Target Platform"));
    platformLabel->setText(text("Platform"));
    nameSectionLabel->setText(text("Project"));
    nameLabel->setText(text("Name"));
    locationLabel->setText(text("Location"));
    browseButton->setText(text("Browse..."));
    canvasSectionLabel->setText(text("Canvas"));
    canvasSizeWarningLabel->setText(text("Canvas sizes other than 1920x1080 will enable Low Latency mode"));
    lowLatencyEdit->setText(text("Enable Low Latency"));
    enableHdrEdit->setText(text("Enable HDR"));
    colourCorrectionSectionLabel->setText(text("MIREL"));
    enableSeamCorrectionBox->setText(text("Enable Seam Brightness Correction"));
    enableModuleCorrectionBox->setText(text("Enable Module Colour Correction"));
    redundancySectionLabel->setText(text("Redundancy"));
    failoverLabel->setText(text("Failover"));
    createButton->setText(text("Create"));
    cancelButton->setText(text("Cancel"));
}

// Wires the controls to the project data and sets the tab order. The loop editor is created
// without a parent and passes to cableRedundancyContainer when it is added to that container's
// layout.
CreateProjectWidget::CreateProjectWidget(ProjectManagementDelegate *delegate, QWidget *parent)
    : TranslatableWidget(parent), m_delegate(delegate), m_cableRedundancyEdit(new CableRedundancyEditWidget())
{
    for (QLabel *section : {platformSectionLabel, nameSectionLabel, canvasSectionLabel, colourCorrectionSectionLabel,
                            redundancySectionLabel})
        section->setProperty("label_style", 1);

    // Records that the text changed since the last reset or check; validate() asks about an
    // existing file only while this is set. Code that changes the field on its own must block this
    // signal.
    connect(nameEdit, &QLineEdit::textChanged, this, [this] { m_nameEdited = true; });

    canvasSizeEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so selecting a
    // row from code does not run sizeChosen.
    connect(canvasSizeEdit, qOverload<int>(&QComboBox::activated), this, &CreateProjectWidget::sizeChosen);

    canvasCapacityWidget->hide();
    canvasCapacityWidget->layout()->setContentsMargins(0, 0, 0, 0);
    // An edit comes back to the editor through setCapacity, where the equal value makes it return
    // at once. That ends the round trip.
    connect(canvasCapacityWidget, &CanvasCapacityWidget::capacityChanged, this, &CreateProjectWidget::setCapacity);

    connect(lowLatencyEdit, &QCheckBox::toggled, this, [this](bool on) { m_newProjectData.lowLatency = on; });
    connect(enableSeamCorrectionBox, &QCheckBox::toggled, this,
            [this](bool on) { m_newProjectData.seamBrightnessCorrection = on; });
    connect(enableModuleCorrectionBox, &QCheckBox::toggled, this,
            [this](bool on) { m_newProjectData.moduleColourCorrection = on; });
    connect(enableHdrEdit, &QCheckBox::toggled, this, [this](bool on) { m_newProjectData.hdr = on; });

    auto *loops = new QVBoxLayout(cableRedundancyContainer);
    loops->setContentsMargins(0, 0, 0, 0);
    loops->addWidget(m_cableRedundancyEdit);
    connect(m_cableRedundancyEdit, &CableRedundancyEditWidget::enabledLoopsChanged, this,
            [this](uint mask) { m_newProjectData.redundantNetworkLoops = mask; });

    // The items start with empty texts and carry their state as data, by which setFailoverTexts
    // then finds them. The connection is made after that, so filling the control does not write to
    // the project data.
    for (uint state : {0u, 1u, 2u})
        failoverEdit->addItem(QString(), state);
    setFailoverTexts(true);
    connect(failoverEdit, &SegmentedControl::currentIndexChanged, this,
            [this](int) { m_newProjectData.failoverDefaultState = quint8(failoverEdit->currentData().toUInt()); });

    connect(createButton, &QPushButton::clicked, this, &CreateProjectWidget::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CreateProjectWidget::reject);

    QWidget *order[] = {platformEdit, nameEdit, directoryEdit, browseButton, canvasSizeEdit};
    // setTabOrder links just two widgets, so the chain is built pair by pair: platform, name,
    // folder, Browse and size list, then the four capacity editors, then the remaining controls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget *previous = canvasCapacityWidget->chainTabOrder(canvasSizeEdit);
    for (QWidget *next :
         std::initializer_list<QWidget *>{lowLatencyEdit, enableSeamCorrectionBox, enableModuleCorrectionBox,
                                          enableHdrEdit, failoverEdit, createButton, cancelButton}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// The capacity model goes before the widget tree; the combo box lets go of a destroyed model.
CreateProjectWidget::~CreateProjectWidget() = default;

void CreateProjectWidget::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    // Without a definition there is nothing to fill in; the controls and any definition set
    // earlier stay as they are.
    if (!definition) {
        m_platformRowsShown = true;
        return;
    }
    m_platformRowsShown = variant;
    for (QWidget *row : {platformContainer, static_cast<QWidget *>(locationLabel),
                         static_cast<QWidget *>(directoryEdit), static_cast<QWidget *>(browseButton)})
        row->setVisible(variant);
    // Kept: the capacity model and the loop texts ask the definition later.
    m_definition = definition;
    setPlatformDefinition(definition.get());
}

// Fills the page for one processor and ends with a reset. The model number and the default
// capacity must be stored before that, because reset() builds the default name from the one and
// selects the canvas size from the other. The pointer must not be null.
void CreateProjectWidget::setPlatformDefinition(const PlatformDefinition *definition)
{
    const int model = int(definition->platformType());
    m_newProjectData.processorModel = quint8(model);
    {
        const QSignalBlocker block(platformEdit);
        // findData returns -1 for a model that is not in the list, which leaves the box without a
        // selection.
        platformEdit->setCurrentIndex(platformEdit->findData(model));
    }
    {
        const QSignalBlocker block(canvasSizeEdit);
        auto capacityModel = std::make_unique<ItemModels::CanvasCapacityModel>(definition);
        canvasSizeEdit->setModel(capacityModel.get());
        // The combo box already uses the new model when this assignment destroys the old one, so
        // it does not point to a deleted model in between.
        m_capacityModel = std::move(capacityModel);
        m_defaultCapacity = definition->defaultCanvasCapacity();
        // The row is -1 when the default is not among the presets; reset() then looks for the
        // custom row instead.
        canvasSizeEdit->setCurrentIndex(rowOfCapacity(canvasSizeEdit, m_defaultCapacity));
    }
    canvasCapacityWidget->setPlatformCapabilities(definition);
    m_cableRedundancyEdit->setPlatformDefinition(definition);

    const quint64 features = definition->features;
    const QString warning = definition->message(PlatformMessage::CanvasSizeLowLatency);
    if (!warning.isEmpty())
        canvasSizeWarningLabel->setText(warning);
    canvasSizeWarningLabel->setVisible(!warning.isEmpty());
    // The feature bits just show or hide controls here; the values stored for hidden ones are not
    // changed.
    enableHdrEdit->setVisible(features & PlatformFeature::Hdr);
    lowLatencyEdit->setVisible(features & PlatformFeature::LowLatency);
    nameContainer->show();
    colourCorrectionContainer->show();
    cableRedundancyContainer->setVisible(features & PlatformFeature::CableRedundancy);
    failoverContainer->setVisible(features & PlatformFeature::ProcessorRedundancy);
    redundancyContainer->setVisible(features & RedundancyFeatures);
    reset(true);
}

// Prepares the page for the next project. The path, capacity, loops and failover state return to
// their defaults, whereas low latency, the two corrections and HDR keep what was last chosen.
// keepName leaves the typed name in its field, as a change of platform does.
void CreateProjectWidget::reset(bool keepName)
{
    m_nameEdited = false;
    m_newProjectData.filePath.clear();
    // The time is written with dashes, such as 14-05-09, because Windows does not allow colons in
    // file names. The arg() call with two values replaces both places in one pass, so a percent
    // sign in the first value is not taken for a place marker.
    m_defaultName = QStringLiteral("%1 Project %2")
                        .arg(processorModelShortName(m_newProjectData.processorModel),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
    {
        // Clearing the field would otherwise emit textChanged and set m_nameEdited again. The
        // placeholder shows the name that projectPath() starts from while nothing is typed.
        const QSignalBlocker block(nameEdit);
        nameEdit->setPlaceholderText(m_defaultName);
        if (!keepName)
            nameEdit->clear();
    }
    nameEdit->setFocus(Qt::OtherFocusReason);

    m_newProjectData.canvasCapacity = m_defaultCapacity;
    int row = rowOfCapacity(canvasSizeEdit, m_defaultCapacity);
    const bool preset = row >= 0;
    if (!preset) {
        // A default that is no preset is edited in the custom row, the one without capacity data.
        row = -1;
        for (int i = 0; i < canvasSizeEdit->count() && row < 0; ++i)
            if (canvasSizeEdit->itemData(i).isNull())
                row = i;
    }
    {
        const QSignalBlocker block(canvasSizeEdit);
        canvasSizeEdit->setCurrentIndex(row);
    }
    // The editor gets the capacity even when it stays hidden behind a preset, because checkInput()
    // asks it for the warnings in both cases.
    canvasCapacityWidget->setCapacity(m_newProjectData.canvasCapacity);
    canvasCapacityWidget->setVisible(!preset);
    updateLowLatencyEdit();

    // The boxes follow the stored data, not the other way round; the blockers save a pointless
    // write back.
    for (auto [box, on] : {std::pair{enableSeamCorrectionBox, m_newProjectData.seamBrightnessCorrection},
                           std::pair{enableModuleCorrectionBox, m_newProjectData.moduleColourCorrection},
                           std::pair{enableHdrEdit, m_newProjectData.hdr}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }

    m_newProjectData.redundantNetworkLoops = 0;
    {
        // clear() unchecks the boxes one by one and would send out a mask for each checked one.
        // Blocking the edit widget stops that, while its boxes still signal to it and its own mask
        // empties properly. The stored mask is therefore zeroed by hand above.
        const QSignalBlocker block(m_cableRedundancyEdit);
        m_cableRedundancyEdit->clear();
    }
    m_newProjectData.failoverDefaultState = 0;
    {
        // The blocker also holds back the handler that stores the state, so the field is set
        // directly above.
        const QSignalBlocker block(failoverEdit);
        failoverEdit->setCurrentIndex(failoverEdit->findData(0u));
    }
}

// Works out the file that Create would write. An empty result means that there is no usable path,
// for example because there is no library, and checkInput() reports it as a missing name. For an
// untyped name it looks at the disk on each call, so the answer can change from one call to the
// next.
QString CreateProjectWidget::projectPath() const
{
    const ProjectLibrary *library = ProjectLibrary::instance();
    if (!library)
        return QString();
    const QString extension = fileTypeExtension(FileType::Project);
    // The name is cleaned first and then given the extension unless it already ends in it.
    // QFileInfo's suffix is the part after the last dot, so "v1.2" has the suffix "2" and becomes
    // "v1.2.zvb".
    const auto withExtension = [&extension](QString name) {
        sanitiseFileName(name);
        // Case-sensitive: "x.ZVB" becomes "x.ZVB.zvb".
        if (!name.isEmpty() && QFileInfo(name).suffix() != extension)
            name += QLatin1Char('.') + extension;
        return name;
    };
    // A typed name is returned even if the file exists; asking about that is left to validate().
    const QString typed = nameEdit->text();
    if (!typed.isEmpty())
        return library->filePath(withExtension(typed));

    // The default name is never checked with a question, so it must not name an existing file:
    // two creates within a second, or a clock set back, would replace a project unasked.
    QString path = library->filePath(withExtension(m_defaultName));
    // Tries the default name, then the same name with " 2", " 3" and so on, until a path is free.
    // An empty path ends the search too, since no number would help it.
    for (int number = 2; !path.isEmpty() && QFileInfo::exists(path); ++number)
        path = library->filePath(withExtension(m_defaultName + QLatin1Char(' ') + QString::number(number)));
    return path;
}

void CreateProjectWidget::retranslate()
{
    if (m_definition)
        m_cableRedundancyEdit->updateTexts(m_definition.get());
    // Tells the combo box to read the row texts again without replacing the model, which would
    // lose the selection. An empty model is skipped because it has no last row to name.
    if (m_capacityModel && m_capacityModel->rowCount() > 0)
        emit m_capacityModel->dataChanged(m_capacityModel->index(0, 0),
                                          m_capacityModel->index(m_capacityModel->rowCount() - 1, 0),
                                          {Qt::DisplayRole});
    setFailoverTexts(false);
}

void CreateProjectWidget::setFailoverTexts(bool disambiguated)
{
    const QString texts[] = {disambiguated ? tr("Off", "Failover default state") : tr("Off"), tr("Primary"),
                             tr("Backup")};
    // The items are found by their state and not by their position; the state is also the index
    // into the texts.
    for (uint state : {0u, 1u, 2u}) {
        const int index = failoverEdit->findData(state);
        if (index >= 0)
            failoverEdit->setItemText(index, texts[state]);
    }
}

// Escape cancels and both Enter keys create, as in a dialog, when the focused child has not used
// the key itself. Ignoring the event first lets other keys travel on to the parent widget.
void CreateProjectWidget::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        reject();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        accept();
        break;
    default:
        break;
    }
}

void CreateProjectWidget::showEvent(QShowEvent *event)
{
    TranslatableWidget::showEvent(event);
    nameEdit->setFocus(Qt::OtherFocusReason);
}

// The custom row is the one without data. Choosing it opens the editor on the capacity in force,
// so the user starts from the last preset and not from an empty value. The focus call then ends in
// the width field, the editor's focus proxy.
void CreateProjectWidget::sizeChosen(int index)
{
    const QVariant data = canvasSizeEdit->itemData(index);
    const bool custom = data.isNull();
    canvasCapacityWidget->setVisible(custom);
    if (custom) {
        CanvasCapacity capacity = m_newProjectData.canvasCapacity;
        capacity.setResolution(capacity.resolution);
        setCapacity(capacity);
        canvasCapacityWidget->setFocus(Qt::OtherFocusReason);
    } else {
        // Data of another type gives a default-constructed capacity instead of a failure.
        setCapacity(data.canConvert<CanvasCapacity>() ? data.value<CanvasCapacity>() : CanvasCapacity());
    }
}

// Preset choices and edits both end here, which keeps the project data, the editor and the
// low-latency box in agreement. For an edit the editor already holds the value and does nothing.
void CreateProjectWidget::setCapacity(const CanvasCapacity &capacity)
{
    m_newProjectData.canvasCapacity = capacity;
    canvasCapacityWidget->setCapacity(capacity);
    updateLowLatencyEdit();
}

// At any size but the default, the box is shown checked and locked. The blocker keeps that forced
// tick out of the project data, so the user's own choice is still stored and comes back when the
// size returns to the default.
void CreateProjectWidget::updateLowLatencyEdit()
{
    const bool atDefault = m_newProjectData.canvasCapacity == m_defaultCapacity;
    const QSignalBlocker block(lowLatencyEdit);
    lowLatencyEdit->setEnabled(atDefault);
    lowLatencyEdit->setChecked(atDefault ? m_newProjectData.lowLatency : true);
}

// The height is tested before isAcceptable(), which is false for both canvas problems. Once the
// height is ruled out, a refusal can only mean too many pixels, so the message names the right
// limit.
CreateProjectWidget::InputProblem CreateProjectWidget::checkInput() const
{
    if (projectPath().isEmpty())
        return InputProblem::NoName;
    if (canvasCapacityWidget->hasHeightWarning())
        return InputProblem::CanvasTooTall;
    if (!canvasCapacityWidget->isAcceptable())
        return InputProblem::CanvasTooLarge;
    return InputProblem::None;
}

// Reports a problem or asks about overwriting, and returns true when the project may be created.
// Both dialogs block until they are answered.
bool CreateProjectWidget::validate()
{
    const InputProblem problem = checkInput();
    if (problem != InputProblem::None) {
        ZentavoMessageBox box(this);
        box.setWindowTitle(tr("Cannot create project"));
        switch (problem) {
        case InputProblem::NoName:
            box.setText(tr("The project name has not been specified."));
            break;
        case InputProblem::CanvasTooLarge:
            box.setText(tr("The canvas size cannot exceed %1 pixels.")
                            .arg(m_locale.toString(canvasCapacityWidget->maximumPixels())));
            break;
        // The case left over is CanvasTooTall, as None does not get into this block.
        default:
            box.setText(tr("The canvas height cannot exceed %1 pixels.")
                            .arg(m_locale.toString(CanvasCapacityWidget::maximumUltraLowLatencyHeight())));
            break;
        }
        box.exec();
        // After a canvas problem the focus goes to the width field of the editor, where the size
        // can be corrected.
        if (problem != InputProblem::NoName)
            canvasCapacityWidget->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // An untouched name needs no question, because projectPath() picks a free file for the
    // default.
    if (!m_nameEdited)
        return true;
    const QString path = projectPath();
    if (QFileInfo::exists(path)) {
        ZentavoMessageBox box(this);
        box.setWindowTitle(tr("Project already exists"));
        box.setText(tr("%1 already exists.").arg(QFileInfo(path).fileName()));
        box.setInformativeText(tr("Do you want to overwrite it?"));
        box.addButton(tr("Overwrite"), QDialogButtonBox::YesRole);
        box.addStandardButton(QDialogButtonBox::Cancel);
        const bool cancelled = box.exec() == QDialogButtonBox::Cancel;
        // Cancel keeps the flag set, so the next attempt asks again about the same name. Agreeing
        // clears it, so the answer stands until the text changes.
        m_nameEdited = cancelled;
        if (cancelled) {
            nameEdit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return true;
    }
    m_nameEdited = false;
    return true;
}

void CreateProjectWidget::accept()
{
    if (!validate())
        return;
    // The path is worked out after the checks and kept in the data before the delegate sees it.
    // reset() has to come after the call because it clears that path and the chosen capacity in
    // the same struct.
    m_newProjectData.filePath = projectPath();
    // Without a delegate no project is requested, but the page still resets and emits accepted().
    if (m_delegate)
        m_delegate->newProject(m_newProjectData);
    reset(false);
    emit accepted();
}

void CreateProjectWidget::reject()
{
    // The typed name and the chosen size are dropped before the signal, so its receivers find the
    // page ready for the next use.
    reset(false);
    emit rejected();
}
