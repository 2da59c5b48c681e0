/*
 * Exports the table through a proxy that changes nothing but the export texts, so the CSV writer
 * needs no rule for formulas. exportDiscoveredDevices gets a path and passes it to saveAndTell,
 * which turns the header's hidden sections into a bit mask, calls save and picks one message box
 * by the outcome. save opens the file before it reads the model, and only its final commit
 * replaces an existing file.
 */
#include "widgets/devices/DiscoveredDevicesExport.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "models/PanelModel.h"
#include "vortan_widgets/ModelCsvWriter.h"
#include "widgets/dialogs/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

namespace DiscoveredDevicesExport {

namespace {

// Free functions have no tr() of their own, so the context is named here; under another context
// name these texts would not find their translations.
QString translated(const char *text)
{
    return QCoreApplication::translate("OnlinePanelsWidget", text);
}

// The model's export texts as spreadsheet-safe texts; every other role passes through.
class SpreadsheetSafeModel : public QIdentityProxyModel
{
public:
    explicit SpreadsheetSafeModel(QAbstractItemModel &source) { setSourceModel(&source); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        // An invalid value passes through too, since toString would turn it into an empty but
        // valid text.
        if (role != ItemModels::PanelModel::ExportTextRole || !value.isValid())
            return value;
        return spreadsheetSafeText(value.toString());
    }
};

} // namespace

QString defaultFileName(const QDateTime &localTime)
{
    // The time has dots between its parts because Windows allows no colon in a file name.
    return QObject::tr("Discovered Devices - %1.csv")
        .arg(QLocale::system().toString(localTime, QStringLiteral("ddd MMM dd hh.mm.ss yyyy")));
}

QBitArray hiddenColumns(const QHeaderView &header, int columnCount)
{
    // A negative count gives an empty mask. isSectionHidden takes the logical index, so the bits
    // keep the model's order even when the user has moved columns.
    QBitArray hidden(qMax(columnCount, 0));
    for (int column = 0; column < hidden.size(); ++column) {
        hidden.setBit(column, header.isSectionHidden(column));
    }
    return hidden;
}

QString spreadsheetSafeText(const QString &text)
{
    // Compiled once, at the first call. "-12.5" and "+3e4" match and stay as they are; "-1+2" does
    // not match and is written as "'-1+2".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') &&
        first != QLatin1Char('@'))
        return text;
    if (number.match(text).hasMatch())
        return text;
    return QLatin1Char('\'') + text;
}

Outcome save(const QString &path, QAbstractItemModel &model, const QBitArray &hidden)
{
    QSaveFile file(path);
    // In text mode each line feed is written as the platform's line ending, CR LF on Windows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return Outcome::NotOpened;
    const SpreadsheetSafeModel safe(model);
    if (!writeModelAsCsv(&file, &safe, Qt::Horizontal, hidden, ItemModels::PanelModel::ExportTextRole)) {
        file.cancelWriting();
        return Outcome::WriteFailed;
    }
    // The commit can still fail after every write went well, for example when the file cannot be
    // renamed, so its result decides the outcome.
    return file.commit() ? Outcome::Saved : Outcome::WriteFailed;
}

Outcome saveAndTell(QWidget *parent, const QString &path, const QHeaderView &header, QAbstractItemModel &model)
{
    const QString title = translated("Export Discovered Devices");
    const Outcome outcome = save(path, model, hiddenColumns(header, model.columnCount()));
    switch (outcome) {
    case Outcome::Saved:
        MessageBoxes::current().information(parent, title, translated("Device data has been saved"));
        break;
    case Outcome::NotOpened:
        MessageBoxes::current().information(parent, title, translated("Failed to save device data"));
        break;
    case Outcome::WriteFailed:
        MessageBoxes::current().critical(
            parent, title, translated("Failed to save device data to %1").arg(QDir::toNativeSeparators(path)));
        break;
    }
    return outcome;
}

void exportDiscoveredDevices(QWidget *parent, const QHeaderView &header, QAbstractItemModel &model,
                             const QDateTime &localTime)
{
    // Held while the file is written, so that a chosen USB medium stays mounted.
    FileDialogs::MountGuardHold medium;
    const QString path = FileDialogs::getSaveFileName(
        parent, translated("Export Discovered Devices"), translated("CSV files"), QStringLiteral("csv"),
        defaultFileName(localTime), QStringLiteral("File/LastPanelExport"), &medium, nullptr);
    if (!path.isEmpty())
        saveAndTell(parent, path, header, model);
}

} // namespace DiscoveredDevicesExport
