#pragma once
// Answering the application's modal message box from a widget test: arm before the call that
// shows the box; the answer runs once the box's own event loop is running.

#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Answers the next modal box with the function and records its texts.
struct BoxAnswer
{
    void arm(std::function<void(ZentavoMessageBox *)> answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto *box = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->findChild<QLabel *>(QStringLiteral("messageText"))->text();
            ++shown;
            answer(box);
        });
    }
    QString title;
    QString text;
    int shown = 0;
};

inline void clickButton(ZentavoMessageBox *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}
