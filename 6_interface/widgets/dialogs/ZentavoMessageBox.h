#pragma once
// The application's modal message box: an icon, a bold main text, an informative text and a row
// of buttons on the dialog base. exec() runs its own event loop until a button is clicked and
// returns the standard button for a standard button, the 0-based index (in the order added) of a
// button added with addButton, and QDialogButtonBox::Cancel for Escape, reject() and the
// auto-close time-out, also when the box has no Cancel button. A box without buttons gets an OK
// button when shown. A click while no exec runs is ignored. The auto-close time runs on a
// WaitClock (the system clock unless one is given). Main thread.
//
// ZentavoMessageBoxes puts these boxes behind the engine's message-box seam.

#include "appengine/dialogs/MessageBoxes.h"
#include "os/threads/ClockTimer.h"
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
    explicit ZentavoMessageBox(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
    ~ZentavoMessageBox() override;

    // Each label is shown exactly when its text (or picture) is not empty.
    void setIconPixmap(const QPixmap &pixmap);
    void setText(const QString &text);
    void setInformativeText(const QString &text);
    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role);
    QPushButton *addStandardButton(QDialogButtonBox::StandardButton button);
    // The button that closed the box in the last exec; null after Escape, a rejection, the
    // time-out or before.
    QAbstractButton *clickedButton() const { return m_clickedButton; }
    // Rejects the box (Cancel) once the milliseconds have passed from now; a time-out that comes
    // while no exec runs does nothing.
    void setAutoCloseTimeout(int ms);
    bool isAutoCloseActive() const { return m_autoCloseTimer.isActive(); }

    QSize sizeHint() const override;
    int exec() override;
    void reject() override;

    // A modal box with the title and the text on the parent, closed with its one OK button; the
    // three differ only in name.
    static void critical(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void information(QWidget *parent, const QString &title, const QString &text);
    // A modal box with one button for each standard button of the set, in the order of their
    // values from Ok upward (OK alone for an empty set); the default button is the one given when
    // it is in the set, else the first of the accept role, else none. Returns the button that
    // closed the box (Cancel for Escape).
    static QDialogButtonBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                     QDialogButtonBox::StandardButtons buttons,
                                                     QDialogButtonBox::StandardButton defaultButton);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buttonClicked(QAbstractButton *button);
    void autoCloseTimedOut();

    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QLabel *m_informativeLabel;
    QDialogButtonBox *m_buttons;
    std::vector<QPushButton *> m_addedButtons;
    QAbstractButton *m_clickedButton = nullptr;
    QEventLoop *m_loop = nullptr;
    bool m_noButtonsYet = true;
    ClockTimer m_autoCloseTimer;
};

// The engine's boxes as application message boxes on the given parent, each asked as a question
// with its buttons and default button (a box of OK alone is the one-button box; the kinds carry no
// icon). Escape answers Cancel, whatever the buttons. The program installs one with
// MessageBoxes::install.
class ZentavoMessageBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind kind, QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;
};
