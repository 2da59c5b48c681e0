#pragma once
// The modal dialog "Export Device Layout": the user moves fixture properties from the list of all
// thirteen (">>") into the list of chosen ones ("<<" removes), orders the chosen ones by dragging,
// and Export writes a CSV file with the chosen names as header and one line per fixture in
// ascending id ("%1 - %2.csv", the project's base name and the local time; last folder under
// "File/LastFixtureExport"). The rows are built before the file is asked for; the file is replaced
// whole, and a failed open, write or replace is told as a failure. Exporting leaves the dialog
// open; Close ends it. The dialog's geometry is kept under "ExportFixtures".
//
// Main thread; exec() and Export block in modal dialogs. The file is written on another thread
// while the waiting page covers the window and the event loop turns.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/devices/DeviceLayoutExport.h"
#include "widgets/dialogs/ZentavoDialog.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>

class FixtureTopology;
class PanelTopology;
class QDialogButtonBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace Ui {
struct ExportFixturesWidget
{
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QFrame *line_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QListWidget *listAll = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QToolButton *selectButton = nullptr;
    QToolButton *unselectButton = nullptr;
    QListWidget *listSelected = nullptr;
    QFrame *line = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ExportFixturesWidget : public TranslatableWidget<ZentavoDialog, Ui::ExportFixturesWidget>
{
    Q_OBJECT

public:
    // projectPath names the offered file (its complete base name).
    ExportFixturesWidget(PanelTopology &panelTopology, FixtureTopology &fixtureTopology, const QString &projectPath,
                         QWidget *parent = nullptr);
    ~ExportFixturesWidget() override;

    // The local time that names the offered file; the current time unless set.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QString defaultFileName() const;
    // The header of the chosen names, then one row per fixture of the project in ascending id.
    DeviceLayoutExport::Rows layoutRows();
    // Writes the rows to the file on another thread, the waiting page over the window meanwhile;
    // false when the file could not be written or replaced.
    bool saveRows(const QString &path, const DeviceLayoutExport::Rows &rows);

public slots:
    void selectRows();
    void unselectRows();
    void exportFixtures();

private:
    PanelTopology &m_panelTopology;
    FixtureTopology &m_fixtureTopology;
    QString m_projectPath;
    // Translated display name to property, ordered by name.
    QMap<QString, DeviceLayoutExport::Property> m_properties;
    std::function<QDateTime()> m_clock;
};
