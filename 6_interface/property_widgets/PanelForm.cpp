/*
 * Creates the small labels, lines, boxes and buttons of a property form and writes model values
 * into its controls. The makers give each widget the form as parent, which then deletes it; the
 * spacer has no parent and belongs to the layout that takes it. The show functions block the
 * control's signals while they write, so a value from the model is not taken for a user's edit.
 * showName and takeChangedName work as a pair over the caller's lastShown: one records what was
 * put in the field, the other tells whether the text has changed since.
 */
#include "property_widgets/PanelForm.h"

#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// A position or rotation box: the value, or blank for no single value.
template<typename Box> void showInBlankableBox(Box *box, const QVariant &value)
{
    const QSignalBlocker blocker(box);
    if (value.isValid()) {
        box->setValue(value.toDouble());
        box->setBlank(false);
    } else {
        // Again from the start, so that text typed into a blank box goes too.
        box->setBlank(false);
        box->setBlank(true);
    }
}

} // namespace

namespace PanelForm {

QLabel *valueLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    // With the default AutoText, Qt would render a value such as "<b>1</b>" as rich text instead
    // of showing it as it is.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QSpacerItem *horizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QLabel *rowLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

QFrame *sunkenLine(QWidget *form, const char *name)
{
    auto *line = new QFrame(form);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

PositionSpinBox *positionBox(QWidget *form, const char *name)
{
    auto *box = new PositionSpinBox(form);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

QToolButton *lockButton(QWidget *form)
{
    auto *button = new QToolButton(form);
    button->setObjectName(QStringLiteral("lockButton"));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

QIcon lockIcon()
{
    QIcon icon;
    // On and Off follow the button's checked state, so showLock changes the picture through
    // setChecked alone.
    icon.addFile(QStringLiteral(":/icons/locked_20x16.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/icons/locked_20x16@2x.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/icons/unlocked_20x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/unlocked_20x16@2x.png"), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

void showPosition(PositionSpinBox *box, const QVariant &value)
{
    showInBlankableBox(box, value);
}

void showRotation(RotationSpinBox *box, const QVariant &value)
{
    showInBlankableBox(box, value);
}

void setRightAngles(RotationSpinBox *box, bool on)
{
    const QSignalBlocker blocker(box);
    box->setSnapToRightAngles(on);
}

void showLock(QToolButton *button, const QVariant &value, const QString &lockedText, const QString &unlockedText)
{
    if (!value.isValid())
        return;
    // Without the blocker a change of state here would emit toggled, just as a click does.
    const QSignalBlocker blocker(button);
    const bool locked = value.toBool();
    button->setChecked(locked);
    button->setText(locked ? lockedText : unlockedText);
}

void showName(QLineEdit *edit, const QVariant &value, bool isDefault, QString &lastShown)
{
    const QSignalBlocker blocker(edit);
    if (isDefault) {
        // The recorded text is empty, like the field, so a default name left alone is no change
        // and the placeholder is never taken for typed text.
        lastShown.clear();
        edit->clear();
        edit->setPlaceholderText(value.toString());
    } else {
        lastShown = value.toString();
        edit->setText(lastShown);
        edit->setPlaceholderText(QString());
    }
}

bool takeChangedName(const QLineEdit *edit, QString &lastShown)
{
    const QString text = edit->text();
    if (text == lastShown)
        return false;
    // Recording the text as it is reported makes a second call without more typing return false,
    // as when Enter is followed by a focus loss.
    lastShown = text;
    return true;
}

} // namespace PanelForm
