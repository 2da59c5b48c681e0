/*
 * Writes a table of the project's fixtures to a CSV file, with the columns and their order chosen
 * by the user. The left list offers the properties, the arrow buttons copy names to the right list
 * or delete them there, and the right list's row order becomes the column order. Export builds all
 * rows in memory first, then asks for a path, then saves while events keep being handled. The
 * translated property name links the steps: it is the list text, the column heading and the key
 * into m_properties.
 */
#include "widgets/devices/ExportFixturesWidget.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/settings/VersionedSettings.h"
#include "widgets/dialogs/DialogGeometry.h"
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/progress/WorkerProgressPage.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"
#include "vortan_core/EventLoopTask.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Gives the Ui struct, which has no tr(), the dialog's translation context.
QString exportFixturesText(const char *text)
{
    return QCoreApplication::translate("ExportFixturesWidget", text);
}

QFrame *exportFixturesLine(QWidget *form, const char *name)
{
    auto *line = new QFrame(form);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Only the vertical policy differs between the two lists; horizontally both use Preferred.
QListWidget *exportFixturesList(QWidget *form, const char *name, QSizePolicy::Policy vertical)
{
    auto *list = new QListWidget(form);
    list->setObjectName(QLatin1String(name));
    QSizePolicy policy(QSizePolicy::Preferred, vertical);
    list->setSizePolicy(policy);
    return list;
}

QToolButton *exportFixturesButton(QWidget *form, const char *name)
{
    auto *button = new QToolButton(form);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Builds three bands from top to bottom: the caption, the two lists with the arrow buttons between
// them, and the button box, with a line between neighbouring bands. Icons, captions of the dialog
// buttons and connections are added by the constructor.
void Ui::ExportFixturesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ExportFixturesWidget"));
    form->resize(390, 342);
    verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout_2->addWidget(label);
    line_2 = exportFixturesLine(form, "line_2");
    verticalLayout_2->addWidget(line_2);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // This spacer and its twin after the second list share the spare width, which keeps the lists
    // centred.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    listAll = exportFixturesList(form, "listAll", QSizePolicy::Preferred);
    horizontalLayout->addWidget(listAll);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Expanding spacers above and below the two arrow buttons hold them at mid-height beside the
    // lists.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    selectButton = exportFixturesButton(form, "selectButton");
    verticalLayout->addWidget(selectButton);
    unselectButton = exportFixturesButton(form, "unselectButton");
    verticalLayout->addWidget(unselectButton);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout);
    listSelected = exportFixturesList(form, "listSelected", QSizePolicy::MinimumExpanding);
    horizontalLayout->addWidget(listSelected);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(horizontalLayout);
    line = exportFixturesLine(form, "line");
    verticalLayout_2->addWidget(line);
    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
    verticalLayout_2->addWidget(buttonBox);
    // Writes through label and both arrow buttons, so it must follow their creation.
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::ExportFixturesWidget::retranslateUi(QWidget *)
{
    label->setText(exportFixturesText("Select fixture properties to export"));
    selectButton->setText(exportFixturesText(">>"));
    unselectButton->setText(exportFixturesText("<<"));
}

ExportFixturesWidget::ExportFixturesWidget(PanelTopology &panelTopology, FixtureTopology &fixtureTopology,
                                           const QString &projectPath, QWidget *parent)
    : TranslatableWidget(parent),
      m_panelTopology(panelTopology),
      m_fixtureTopology(fixtureTopology),
      m_projectPath(projectPath),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    using P = DeviceLayoutExport::Property;
    setWindowTitle(tr("Export Device Layout"));
    setOption(HighlightOnShow, true);
    // QT_TR_NOOP marks the literals for the translation tools, since tr(name) in the loop below
    // gets only a pointer that they cannot read.
    const std::pair<const char *, P> names[] = {
        {QT_TR_NOOP("Type Name"), P::TypeName},
        {QT_TR_NOOP("Product ID"), P::ProductId},
        {QT_TR_NOOP("Family ID"), P::FamilyId},
        {QT_TR_NOOP("Manufacturer ID"), P::ManufacturerId},
        {QT_TR_NOOP("X Position"), P::XPosition},
        {QT_TR_NOOP("Y Position"), P::YPosition},
        {QT_TR_NOOP("Rotation"), P::Rotation},
        {QT_TR_NOOP("Group"), P::Group},
        {QT_TR_NOOP("Layer"), P::Layer},
        {QT_TR_NOOP("Fixture ID"), P::FixtureId},
        {QT_TR_NOOP("MAC Address"), P::MacAddress},
        {QT_TR_NOOP("Serial Number"), P::SerialNumber},
        {QT_TR_NOOP("Topology Offset"), P::TopologyOffset},
    };
    for (const auto &[name, property] : names) {
        // The translated text is the key, so two properties need different translations; with
        // equal ones the later insert would replace the earlier and one property could not be
        // chosen.
        m_properties.insert(tr(name), property);
    }
    // The offered texts are exactly the map's keys, which lets layoutRows turn a list text back
    // into its property.
    listAll->addItems(m_properties.keys());
    listAll->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging moves rows within this list, and that is how the user sets the column order.
    listSelected->setDragDropMode(QAbstractItemView::InternalMove);
    // A tool button shows its icon alone by default, so the ">>" and "<<" texts appear when there
    // is no icon to draw.
    selectButton->setIcon(iconFromFiles({QStringLiteral(":/icons/arrow_right_16x16.png")}));
    unselectButton->setIcon(iconFromFiles({QStringLiteral(":/icons/arrow_left_16x16.png")}));
    selectButton->setAutoRaise(true);
    unselectButton->setAutoRaise(true);
    connect(selectButton, &QToolButton::clicked, this, &ExportFixturesWidget::selectRows);
    connect(unselectButton, &QToolButton::clicked, this, &ExportFixturesWidget::unselectRows);
    // Ok keeps its accept role and Close its reject role, whatever captions they carry, so
    // accepted and rejected below still fit.
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    buttonBox->button(QDialogButtonBox::Close)->setText(tr("Close"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ExportFixturesWidget::exportFixtures);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    restoreWidgetGeometry(*VersionedSettings::instance(), this, QStringLiteral("ExportFixtures"), QRect(), nullptr);
}

ExportFixturesWidget::~ExportFixturesWidget()
{
    saveWidgetGeometry(*VersionedSettings::instance(), this, QStringLiteral("ExportFixtures"));
}

void ExportFixturesWidget::selectRows()
{
    QStringList added;
    // Names are copied, not moved: the left list keeps its full set, and a name already on the
    // right is skipped. With Group and Layer selected and Layer already chosen, only Group is
    // appended.
    for (const QListWidgetItem *item : listAll->selectedItems()) {
        const QString text = item->text();
        // The first test covers names already in the right list, the second those gathered in this
        // pass, which are not in the list yet.
        if (listSelected->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty() && !added.contains(text))
            added << text;
    }
    listSelected->addItems(added);
}

void ExportFixturesWidget::unselectRows()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a separate
    // list of pointers, so the deletions do not disturb the loop. The property stays available on
    // the left.
    qDeleteAll(listSelected->selectedItems());
}

QString ExportFixturesWidget::defaultFileName() const
{
    // The project's base name and the time are filled in by one arg() call, so a percent sign in
    // the project name cannot be mistaken for a placeholder.
    return QStringLiteral("%1 - %2.csv")
        .arg(QFileInfo(m_projectPath).completeBaseName(),
             m_clock().toString(QStringLiteral("ddd MMM dd hh.mm.ss yyyy")));
}

// Returns the heading row followed by one row per fixture. With Rotation dragged above Type Name
// and three fixtures, the result is four rows of two cells, rotation first. With nothing chosen
// the rows have no cells.
DeviceLayoutExport::Rows ExportFixturesWidget::layoutRows()
{
    listSelected->selectAll();
    // names and chosen grow in step, so the heading at an index always belongs to the property at
    // the same index.
    std::vector<QString> names;
    std::vector<DeviceLayoutExport::Property> chosen;
    for (int row = 0; row < listSelected->count(); ++row) {
        const QString name = listSelected->item(row)->text();
        names.push_back(name);
        chosen.push_back(m_properties.value(name));
    }
    DeviceLayoutExport::Rows rows{names};
    // Declared outside the loop because the same object is passed along for every fixture of this
    // export.
    DeviceLayoutExport::GroupAngles groupAngles;
    try {
        // Walks the committed state of the fixture array.
        Archive::ObjectIterator<Fixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next()) {
            const std::vector<QString> values = DeviceLayoutExport::propertyValues(
                *fixtures.object(), fixtures.id(), m_panelTopology, m_fixtureTopology, &groupAngles);
            std::vector<QString> row;
            row.reserve(chosen.size());
            for (const DeviceLayoutExport::Property property : chosen) {
                // The enumerator's number is the index into values, so the order of
                // DeviceLayoutExport::Property and the order in which propertyValues fills its
                // result must stay the same.
                row.push_back(values[size_t(property)]);
            }
            rows.push_back(std::move(row));
        }
    } catch (const Archive::archive_exception &) {
        // No project open: the header alone.
    }
    return rows;
}

void ExportFixturesWidget::exportFixtures()
{
    // Taken before the file dialog opens, so the file shows the layout as it was when Export was
    // clicked.
    const DeviceLayoutExport::Rows rows = layoutRows();
    // Held while the file is written, so that a chosen USB medium stays mounted.
    FileDialogs::MountGuardHold medium;
    const QString path =
        FileDialogs::getSaveFileName(this, tr("Export To"), tr("CSV files"), QStringLiteral("csv"), defaultFileName(),
                                     QStringLiteral("File/LastFixtureExport"), &medium, nullptr);
    if (path.isEmpty())
        return;
    // Events are handled while saveRows runs, so this dialog may be deleted before it returns. The
    // pointer then turns null and the function leaves without touching a member; path and rows are
    // locals and outlive the save.
    const QPointer<ExportFixturesWidget> self(this);
    const bool saved = saveRows(path, rows);
    if (!self)
        return;
    // Either message leaves the dialog open, so the user can change the columns and export again.
    if (saved)
        MessageBoxes::current().information(this, windowTitle(), tr("The layout was exported successfully"));
    else
        MessageBoxes::current().critical(this, windowTitle(), tr("Failed to export the layout"));
}

bool ExportFixturesWidget::saveRows(const QString &path, const DeviceLayoutExport::Rows &rows)
{
    // Must be a named object: it lives until the function returns and so covers the whole save,
    // whereas a temporary would be gone before the writing began.
    const WorkerProgressPage page(this, windowTitle(), tr("Exporting"));
    // The lambda may capture by reference because the call returns only once the result is there,
    // and until then the caller keeps path and rows alive.
    return runWhileEventsTurn([&path, &rows] { return DeviceLayoutExport::saveLayoutCsv(path, rows); });
}
