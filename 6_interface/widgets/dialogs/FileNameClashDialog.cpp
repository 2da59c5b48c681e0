/*
 * Builds a message box from a small table of answers and records the clicked one in m_choice,
 * because exec() returns an opaque value for boxes with custom buttons.
 */
#include "widgets/dialogs/FileNameClashDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

FileNameClashDialog::FileNameClashDialog(const QString &fileName)
    : m_applyToAllBox(new QCheckBox(QCoreApplication::translate("QMessageBox", "Apply to all")))
{
    // The message box takes ownership of the check box, which was created without a parent.
    setCheckBox(m_applyToAllBox);
    setWindowTitle(QCoreApplication::translate("QMessageBox", "File name conflict"));
    setText(QCoreApplication::translate("QMessageBox", "File named ") + QLatin1Char('"') + fileName + QLatin1Char('"') +
            QCoreApplication::translate("QMessageBox", " already exists in the specified directory."));
    const struct
    {
        const char *text;
        ButtonRole role;
        Choice choice;
    } answers[] = {
        {QT_TRANSLATE_NOOP("QMessageBox", "Replace"), DestructiveRole, Replace},
        {QT_TRANSLATE_NOOP("QMessageBox", "Keep Both"), ActionRole, KeepBoth},
        {QT_TRANSLATE_NOOP("QMessageBox", "Skip"), ActionRole, Skip},
        {QT_TRANSLATE_NOOP("QMessageBox", "Cancel"), RejectRole, Cancel},
    };
    // The table only marks its texts for translation; they are looked up here. Each lambda
    // captures its own copy of the choice, since the table is gone once the constructor returns.
    for (const auto &answer : answers) {
        QPushButton *button = addButton(QCoreApplication::translate("QMessageBox", answer.text), answer.role);
        const Choice choice = answer.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] { m_choice = choice; });
    }
}

FileNameClashDialog::~FileNameClashDialog() = default;

bool FileNameClashDialog::applyToAll() const
{
    return m_applyToAllBox->isChecked();
}
