#pragma once
// A fine-control spin box with a drop-down button beside it that offers a list of preset values
// (a frequency's usual rates, say): choosing one sets the spin box to it, limited by the box's
// range and decimals as usual. Owners set the range, decimals, suffix and value on spinBox()
// directly and listen to its valueChanged. Main thread only.

#include <QWidget>

#include <vector>

class DoubleSpinBoxWithFineControl;
class DropDownToolButton;
class QMenu;

class DoubleSpinBoxWithDefaults : public QWidget
{
public:
    explicit DoubleSpinBoxWithDefaults(QWidget *parent);

    DoubleSpinBoxWithFineControl *spinBox() const { return m_spinBox; }
    // The menu's entries, in order: each value's text with up to six significant digits ("59.94").
    // An empty list leaves an empty menu, which the button still opens.
    void setDefaults(const std::vector<double> &values);
    void setTrimTrailingZeros(bool trim);

private:
    void openMenu();

    DoubleSpinBoxWithFineControl *m_spinBox;
    DropDownToolButton *m_button;
    QMenu *m_menu;
};
