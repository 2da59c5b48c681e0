#pragma once
// The table of per-file errors shown after an operation on many files: one row per (file name,
// error text) pair under the headers "Filename" and "Error", and a "Dismiss" button that accepts
// the dialog. Created without a parent; the caller runs it with exec(). Main thread.

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QPushButton;
class QTableWidget;

class ErrorDialog : public QDialog
{
public:
    using FileError = std::pair<QString, QString>;

    explicit ErrorDialog(const std::vector<FileError> &errors);
    ~ErrorDialog() override;

    QTableWidget *table() const { return m_table; }
    QPushButton *dismissButton() const { return m_dismissButton; }

private:
    QTableWidget *m_table;
    QPushButton *m_dismissButton;
};
