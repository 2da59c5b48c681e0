#pragma once
// The message boxes through which the engine's tools tell the user of an error or ask a question:
// critical, warning, information and question, each with a parent, a title, a text, the buttons
// and the default button, answering the button chosen. The interface's own box implements it and
// installs itself; until one is installed the headless boxes log the box and answer its default
// button (the first of its buttons without one), so that nothing waits for a modal box. Tests
// install boxes that record and answer as scripted. Main thread only.

#include <QMessageBox>
#include <QString>

class QWidget;

class MessageBoxes
{
public:
    enum class Kind {
        Critical,
        Warning,
        Information,
        Question,
    };

    virtual ~MessageBoxes();

    // Every box goes through here.
    virtual QMessageBox::StandardButton show(Kind kind, QWidget *parent, const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton);

    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The answer of a box that nobody clicks: the default button, else the first of the buttons
    // (in ascending bit order), else none.
    static QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton);

    // The installed boxes, the headless ones when none is installed.
    static MessageBoxes &current();
    // Null returns to the headless boxes; not owned.
    static void install(MessageBoxes *boxes);
};
