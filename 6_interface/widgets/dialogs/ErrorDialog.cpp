/*
 * Builds the complete dialog in its constructor from a list of error pairs. The table items copy
 * the texts, so the list is not needed afterwards. Qt's parent ownership releases the widgets,
 * items and layout, which is why the destructor has nothing to do.
 */
#include "widgets/dialogs/ErrorDialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ErrorDialog::ErrorDialog(const std::vector<FileError> &errors)
    : m_table(new QTableWidget(int(errors.size()), 2, this)),
      m_dismissButton(new QPushButton(QCoreApplication::translate("QDialog", "Dismiss"), this))
{
    for (int row = 0; row < int(errors.size()); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(errors[size_t(row)].first));
        m_table->setItem(row, 1, new QTableWidgetItem(errors[size_t(row)].second));
    }
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools and leaves them unchanged;
    // the lookup happens in the loop, under the same "QDialog" context.
    const char *headers[] = {QT_TRANSLATE_NOOP("QDialog", "Filename"), QT_TRANSLATE_NOOP("QDialog", "Error")};
    for (int column = 0; column < 2; ++column) {
        auto *header = new QTableWidgetItem(QCoreApplication::translate("QDialog", headers[column]));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_table->setHorizontalHeaderItem(column, header);
    }
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The error column takes the width of its text and the file name column stretches over
    // whatever is left.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    // Sizing to contents measures the items present at the time, so it has to follow the filling
    // of the rows and headers.
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();

    m_dismissButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_dismissButton, 0, Qt::AlignRight);
    setWindowTitle(QCoreApplication::translate("QDialog", "Errors"));
    connect(m_dismissButton, &QPushButton::clicked, this, &QDialog::accept);
}

ErrorDialog::~ErrorDialog() = default;
