/*
 * Builds each line completely in memory as UTF-8 and hands it to the device in one write, stopping
 * at the first write that falls short. The header line and the cell lines share csvLine, which
 * picks the columns and takes each text from a callable; writeRowsAsCsv joins its cells itself but
 * quotes them through the same csvField.
 */
#include "vortan_widgets/ModelCsvWriter.h"

#include <QAbstractItemModel>
#include <QIODevice>

namespace ModelCsvWriterDetail {

bool isWrittenColumn(const QBitArray &hiddenColumns, int column)
{
    // A set of 3 bits on a model of 5 columns leaves out columns 3 and 4, whatever the bits say.
    return hiddenColumns.isEmpty() || (column < hiddenColumns.size() && !hiddenColumns.testBit(column));
}

QByteArray csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text.toUtf8();
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

// One line of the texts that cellText gives for the written columns.
template<class CellText>
QByteArray csvLine(const QAbstractItemModel &model, const QBitArray &hiddenColumns, CellText cellText)
{
    QByteArray line;
    const int columns = model.columnCount();
    for (int column = 0; column < columns; ++column) {
        if (!isWrittenColumn(hiddenColumns, column))
            continue;
        line += csvField(cellText(column));
        if (column != columns - 1)
            line += ',';
    }
    line += '\n';
    return line;
}

} // namespace ModelCsvWriterDetail

bool writeModelAsCsv(QIODevice *device, const QAbstractItemModel *model, Qt::Orientation orientation,
                     const QBitArray &hiddenColumns, int role)
{
    // Having nothing to write counts as success here, even with a null device, whereas
    // writeRowsAsCsv reports a null device as failure.
    if (!device || !model || orientation != Qt::Horizontal)
        return true;
    // A partial write counts as a failure, as does the -1 that QIODevice returns on an error.
    const auto write = [device](const QByteArray &line) { return device->write(line) == line.size(); };
    if (!write(ModelCsvWriterDetail::csvLine(*model, hiddenColumns, [model](int column) {
            return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        })))
        return false;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (!write(ModelCsvWriterDetail::csvLine(*model, hiddenColumns, [model, row, role](int column) {
                // Only top-level cells are read; one without data in this role becomes an empty
                // field.
                return model->index(row, column).data(role).toString();
            })))
            return false;
    }
    return true;
}

bool writeRowsAsCsv(QIODevice *device, const std::vector<std::vector<QString>> &rows)
{
    if (!device)
        return false;
    for (const std::vector<QString> &row : rows) {
        QByteArray line;
        for (size_t cell = 0; cell < row.size(); ++cell) {
            if (cell != 0)
                line += ',';
            line += ModelCsvWriterDetail::csvField(row[cell]);
        }
        line += '\n';
        if (device->write(line) != line.size())
            return false;
    }
    return true;
}
