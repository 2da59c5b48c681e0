#pragma once
// The application's modal message box: an icon, a bold main text, an informative text and a row
// of buttons on the dialog base. exec() runs its own event loop until a button is clicked and
// returns the standard button for a standard button, the 0-based index (in the order added) of a
// button added with addButton, and QDialogButtonBox::Cancel for Escape. A box without buttons
// gets an OK button when shown. Main thread.

#include "widgets/dialogs/ZentavoDialog.h"

#include <QDialogButtonBox>

#include <vector>

class QAbstractButton;
class QEventLoop;
class QLabel;
class QPushButton;

class ZentavoMessageBox : public ZentavoDialog
{
public:
    explicit ZentavoMessageBox(QWidget *parent = nullptr);
    ~ZentavoMessageBox() override;

    void setIconPixmap(const QPixmap &pixmap);
    void setText(const QString &text);
    void setInformativeText(const QString &text);
    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role);
    QPushButton *addStandardButton(QDialogButtonBox::StandardButton button);
    // The button that closed the box; null after Escape or before.
    QAbstractButton *clickedButton() const { return m_clickedButton; }

    int exec() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buttonClicked(QAbstractButton *button);

    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QLabel *m_informativeLabel;
    QDialogButtonBox *m_buttons;
    std::vector<QPushButton *> m_addedButtons;
    QAbstractButton *m_clickedButton = nullptr;
    QEventLoop *m_loop = nullptr;
};
