#pragma once
// Makes a press on a spin box that shows its special-value text select that whole text (the
// press is consumed, so the selection stays); any other press passes through, and a disabled line
// edit is never filtered. The selector is the spin box's child; a spin box without a line edit
// child leaves it inert. Main thread only.

#include <QObject>

class QAbstractSpinBox;
class QEvent;
class QLineEdit;

class SpecialValueTextSelector : public QObject
{
public:
    explicit SpecialValueTextSelector(QAbstractSpinBox *spinBox);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractSpinBox *m_spinBox;
    QLineEdit *m_lineEdit = nullptr;
};

// Creates the selector of the spin box, owned by it.
void installSpecialValueTextSelector(QAbstractSpinBox *spinBox);
