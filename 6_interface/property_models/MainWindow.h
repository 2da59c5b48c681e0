#pragma once
// The parent of the boxes that property models show over the whole program: the program's main
// window, the active window without one. Main thread only.

#include <QApplication>
#include <QWidget>

namespace PropertyModels {

inline QWidget *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QMainWindow"))
            return widget;
    }
    return QApplication::activeWindow();
}

} // namespace PropertyModels
