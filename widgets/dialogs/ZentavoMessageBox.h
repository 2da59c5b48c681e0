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

    // A modal box with the title and the text on the parent, closed with OK.
    static void critical(QWidget *parent, const QString &title, const QString &text);
    // A modal box with one button for each standard button of the set, in the order of their
    // values from Ok upward; the default button is the one given, else the first of the accept
    // role. Returns the button that closed the box (Cancel for Escape).
    static QDialogButtonBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                     QDialogButtonBox::StandardButtons buttons,
                                                     QDialogButtonBox::StandardButton defaultButton);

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
