#pragma once
// The dialog that asks for one line of text: a prompt, a line edit and OK / Cancel, application
// modal, its body flashing when shown. exec() runs its own event loop and returns 1 (OK, Return)
// or 0 (Cancel, Escape). Main thread.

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
    void setMaxLength(int length);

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
    QLabel *m_label;
    QLineEdit *m_lineEdit;
    QEventLoop *m_loop = nullptr;
};
