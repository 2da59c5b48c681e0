#pragma once
// Message boxes for the widget tests that record every box and answer a question as scripted (No
// unless told), any other box with OK. Install with MessageBoxes::install.

#include "appengine/dialogs/MessageBoxes.h"

#include <QString>

#include <vector>

class RecordingBoxes : public MessageBoxes
{
public:
    struct Box
    {
        Kind kind;
        QString title;
        QString text;
    };

    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        boxes.push_back({kind, title, text});
        return kind == Kind::Question ? questionAnswer : QMessageBox::Ok;
    }

    QMessageBox::StandardButton questionAnswer = QMessageBox::No;
    std::vector<Box> boxes;
};
