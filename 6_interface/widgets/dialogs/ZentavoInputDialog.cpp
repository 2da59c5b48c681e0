/*
 * Asks for one line of text in an event loop of its own: exec shows the dialog and blocks, accept
 * and reject end the loop with 1 or 0, and getText turns that into a text and a flag. The length
 * limit lives in m_maxLength and is enforced here instead of by the line edit, so that a cut can
 * be explained in the note. Typed text, setText and setMaxLength all cut through cutTo, which also
 * makes room for the note.
 */
#include "widgets/dialogs/ZentavoInputDialog.h"

#include "appengine/drawing/DrawingUtilities.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>

// m_maxLength starts with the line edit's own default maximum, so m_lineEdit has to be initialised
// before it.
ZentavoInputDialog::ZentavoInputDialog(QWidget *parent)
    : ZentavoDialog(parent),
      m_label(new QLabel(this)),
      m_lineEdit(new QLineEdit(this)),
      m_note(new QLabel(this)),
      m_maxLength(m_lineEdit->maxLength())
{
    setOption(HighlightOnShow, true);
    m_label->setObjectName(QStringLiteral("inputLabel"));
    m_lineEdit->setObjectName(QStringLiteral("inputLineEdit"));
    m_note->setObjectName(QStringLiteral("inputNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    // textEdited is sent for the user's edits but not for setText, so the setText in cutTo does
    // not call holdToMaximum again.
    connect(m_lineEdit, &QLineEdit::textEdited, this, [this] { holdToMaximum(); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("inputButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    layout->addStretch(1);
    setMinimumSize(int(dpiScaled(300)), 0);
    // exec does not go through QDialog::exec, which would make the dialog modal, so the modality
    // is set here.
    setWindowModality(Qt::ApplicationModal);
}

ZentavoInputDialog::~ZentavoInputDialog() = default;

void ZentavoInputDialog::setLabelText(const QString &text)
{
    m_label->setText(text);
}

void ZentavoInputDialog::setText(const QString &text)
{
    m_note->hide();
    if (text.length() > m_maxLength)
        cutTo(text.left(m_maxLength), m_maxLength);
    else
        m_lineEdit->setText(text);
}

QString ZentavoInputDialog::text() const
{
    return m_lineEdit->text();
}

void ZentavoInputDialog::setEchoMode(QLineEdit::EchoMode mode)
{
    m_lineEdit->setEchoMode(mode);
}

// A negative length counts as 0. Text already in the field is cut at once, and the cursor stays
// where it was unless that place was cut off.
void ZentavoInputDialog::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    const QString text = m_lineEdit->text();
    if (text.length() > m_maxLength)
        cutTo(text.left(m_maxLength), qMin(m_lineEdit->cursorPosition(), m_maxLength));
}

// Takes the excess out just before the cursor, where the new characters went in, so the earlier
// text survives. With a maximum of 5, pasting XY after ab in abcde gives abXYcde with the cursor
// at 4; the excess is 2, so 2 characters go from position 2, leaving abcde with the cursor at 2.
void ZentavoInputDialog::holdToMaximum()
{
    QString text = m_lineEdit->text();
    const int excess = text.length() - m_maxLength;
    if (excess <= 0) {
        m_note->hide();
        return;
    }
    const int cursor = m_lineEdit->cursorPosition();
    const int from = qMax(0, cursor - excess);
    text.remove(from, excess);
    cutTo(text.left(m_maxLength), from);
}

void ZentavoInputDialog::cutTo(const QString &text, int cursor)
{
    m_lineEdit->setText(text);
    // Has to follow setText, which moves the cursor to the end.
    m_lineEdit->setCursorPosition(cursor);
    m_note->setText(QCoreApplication::translate("ZentavoInputDialog", "At most %n characters: the rest was left out.",
                                                nullptr, m_maxLength));
    m_note->show();
    growToContents();
}

void ZentavoInputDialog::growToContents()
{
    // A dialog with a minimum size of its own does not grow with its layout: the note's lines and
    // the buttons below it would be cut off at its bottom.
    QLayout *contents = layout();
    // Brings the layout up to date first, so that a note just shown is counted. The wrapped note's
    // height depends on the width, hence the height for the current width. The dialog grows here
    // but does not shrink again.
    contents->activate();
    const int needed =
        contents->hasHeightForWidth() ? contents->totalHeightForWidth(width()) : contents->totalSizeHint().height();
    if (height() < needed)
        resize(width(), needed);
}

int ZentavoInputDialog::exec()
{
    show();
    QEventLoop loop;
    // Points to a local object, so it must be cleared before exec returns; accept and reject do
    // nothing while it is null.
    m_loop = &loop;
    const int result = loop.exec();
    m_loop = nullptr;
    hide();
    return result;
}

void ZentavoInputDialog::accept()
{
    if (m_loop)
        m_loop->exit(1);
}

// Also reached by Escape, which QDialog turns into a reject. Hiding is left to exec, after the
// loop has ended.
void ZentavoInputDialog::reject()
{
    if (m_loop)
        m_loop->exit(0);
}

void ZentavoInputDialog::showEvent(QShowEvent *event)
{
    // Selects the preset text so that typing replaces it.
    m_lineEdit->selectAll();
    ZentavoDialog::showEvent(event);
    growToContents();
}

// Cancelling gives a null string; an accepted text can be empty too, so a caller that must tell
// them apart needs ok, which may be null. A preset longer than maxLength is cut by setMaxLength,
// and the note is there when the dialog opens.
QString ZentavoInputDialog::getText(QWidget *parent, const QString &title, const QString &label, int maxLength,
                                    QLineEdit::EchoMode echoMode, const QString &text, bool *ok)
{
    ZentavoInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setEchoMode(echoMode);
    dialog.setText(text);
    dialog.setMaxLength(maxLength);
    const bool accepted = dialog.exec() == 1;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.text() : QString();
}
