#pragma once
// Pieces that the forms and the value updates of the fixture and group panels share: the
// right-aligned row label, the sunken separator line, the position box, the lock button's
// two-state picture, and showing a model value in a position, rotation or lock control with the
// control's signals blocked. Main thread only.

#include <QIcon>
#include <QVariant>

class PositionSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QToolButton;
class QWidget;
class RotationSpinBox;

namespace PanelForm {

// A label of a value from the model: plain text.
QLabel *valueLabel(QWidget *form, const char *name);
// Expanding horizontally.
QSpacerItem *horizontalSpacer();
// Aligned right and vertically centred.
QLabel *rowLabel(QWidget *form, const char *name);
// A horizontal sunken line.
QFrame *sunkenLine(QWidget *form, const char *name);
// Preferred horizontally, fixed vertically.
PositionSpinBox *positionBox(QWidget *form, const char *name);
// A checkable tool button with its text beside the icon.
QToolButton *lockButton(QWidget *form);
// Locked for state On, unlocked for Off, each with its double-resolution file.
QIcon lockIcon();

// Valid: the value, then the blank state off; invalid: blank (no text, no suffix).
void showPosition(PositionSpinBox *box, const QVariant &value);
void showRotation(RotationSpinBox *box, const QVariant &value);
// Into or out of the right-angle mode, without an edit.
void setRightAngles(RotationSpinBox *box, bool on);
// A name with its signals blocked: a default name (the model's flag 0x100) as placeholder over an
// empty field, else the text without placeholder. lastShown becomes the text shown.
void showName(QLineEdit *edit, const QVariant &value, bool isDefault, QString &lastShown);
// Whether the field's text differs from the one last shown; if so, it is the last shown from now.
bool takeChangedName(const QLineEdit *edit, QString &lastShown);
// Valid: down while locked, with the text for that state; invalid: unchanged.
void showLock(QToolButton *button, const QVariant &value, const QString &lockedText, const QString &unlockedText);

} // namespace PanelForm
