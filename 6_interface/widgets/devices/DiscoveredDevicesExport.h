#pragma once
// Saves the online devices table as the user sees it to a comma-separated file: the columns whose
// header sections the table shows (in model order), the rows of the table's filter model in its
// current order, each cell as the model's export text (PanelModel::ExportTextRole). The online
// devices table runs exportDiscoveredDevices from its "Export Discovered Devices" action.
//
// The file is replaced whole (QSaveFile), so a failed write keeps any old file. A cell text that
// a spreadsheet would run as a formula (it starts with "=", "+", "-" or "@" and is no number) is
// written with a leading apostrophe; the header texts are written as the model gives them.
//
// Main thread; exportDiscoveredDevices blocks in the file dialog and the message box.

#include <QBitArray>
#include <QDateTime>
#include <QString>

class QAbstractItemModel;
class QHeaderView;
class QWidget;

namespace DiscoveredDevicesExport {

enum class Outcome {
    Saved,
    // The file could not be opened; nothing was written.
    NotOpened,
    // A write or the final replace failed; an old file of that name is kept.
    WriteFailed,
};

// "Discovered Devices - %1.csv" with the local time as "ddd MMM dd hh.mm.ss yyyy", day and month
// names in the system locale's language.
QString defaultFileName(const QDateTime &localTime);

// One bit per model column, set where the header hides the section.
QBitArray hiddenColumns(const QHeaderView &header, int columnCount);

// The text written for a data cell: the text itself, or with a leading apostrophe when it starts
// with "=", "+", "-" or "@" and does not read as a number.
QString spreadsheetSafeText(const QString &text);

// Writes the model's rows with the columns the mask leaves shown to the file at path.
Outcome save(const QString &path, QAbstractItemModel &model, const QBitArray &hidden);

// Saves the model with the columns the header shows to path and tells the user how it went: an
// information box "Device data has been saved", or "Failed to save device data" when the file
// cannot be opened, or a critical box naming the file when writing it failed.
Outcome saveAndTell(QWidget *parent, const QString &path, const QHeaderView &header, QAbstractItemModel &model);

// The whole export: the save dialog (last folder under "File/LastPanelExport"), then saveAndTell.
// A cancelled dialog ends it with no box. localTime names the proposed file.
void exportDiscoveredDevices(QWidget *parent, const QHeaderView &header, QAbstractItemModel &model,
                             const QDateTime &localTime);

} // namespace DiscoveredDevicesExport
