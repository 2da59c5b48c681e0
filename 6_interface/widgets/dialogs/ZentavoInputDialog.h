#pragma once
// The dialog that asks for one line of text: a prompt, a line edit and OK / Cancel, application
// modal, its body flashing when shown. exec() runs its own event loop and returns 1 (OK, Return)
// or 0 (Cancel, Escape). The text is held to the maximum length; an entry or a given text cut to
// it is said so below the line edit ("inputNote"), so that a long name is not shortened without a
// word; the dialog grows to show the note whole. Main thread.

#include "widgets/dialogs/ZentavoDialog.h"

#include <QLineEdit>

class QEventLoop;
class QLabel;

class ZentavoInputDialog : public ZentavoDialog
{
public:
    explicit ZentavoInputDialog(QWidget *parent = nullptr);
    ~ZentavoInputDialog() override;

    void setLabelText(const QString &text);
    void setText(const QString &text);
    QString text() const;
    void setEchoMode(QLineEdit::EchoMode mode);
    // In characters; a longer text is cut to it at once, and said so.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    int exec() override;
    void accept() override;
    void reject() override;

    // The entered text after OK or Return, a null string after Cancel or Escape; ok (when given)
    // tells which.
    static QString getText(QWidget *parent, const QString &title, const QString &label, int maxLength,
                           QLineEdit::EchoMode echoMode, const QString &text, bool *ok = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // An edit that made the text longer than the maximum loses the characters it inserted beyond
    // it (those before the cursor), as a line edit's own maximum would drop them.
    void holdToMaximum();
    void cutTo(const QString &text, int cursor);
    // At least as high as its contents need at its width.
    void growToContents();

    QLabel *m_label;
    QLineEdit *m_lineEdit;
    QLabel *m_note;
    int m_maxLength;
    QEventLoop *m_loop = nullptr;
};
