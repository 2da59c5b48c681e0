#pragma once
// Asks what to do with a file to be written that already exists: "Replace", "Keep Both", "Skip"
// or "Cancel", with an "Apply to all" check box so that the caller can stop asking. A box closed
// without a button (the close control, Escape) reads as Cancel. Created without a parent; the
// caller runs it with exec() and then reads choice() and applyToAll(). Main thread.

#include <QMessageBox>

class QCheckBox;

class FileNameClashDialog : public QMessageBox
{
public:
    enum Choice { Replace = 0, KeepBoth = 1, Skip = 2, Cancel = 3 };

    explicit FileNameClashDialog(const QString &fileName);
    ~FileNameClashDialog() override;

    int choice() const { return m_choice; }
    bool applyToAll() const;

private:
    QCheckBox *m_applyToAllBox;
    int m_choice = Cancel;
};
