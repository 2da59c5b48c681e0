#include "widgets/dialogs/ZentavoInputDialog.h"

#include "appengine/drawing/DrawingUtilities.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>

ZentavoInputDialog::ZentavoInputDialog(QWidget *parent)
    : ZentavoDialog(parent), m_label(new QLabel(this)), m_lineEdit(new QLineEdit(this))
{
    setOption(HighlightOnShow, true);
    m_label->setObjectName(QStringLiteral("inputLabel"));
    m_lineEdit->setObjectName(QStringLiteral("inputLineEdit"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("inputButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_lineEdit);
    layout->addWidget(buttons);
    layout->addStretch(1);
    setMinimumSize(int(dpiScaled(300)), 0);
    setWindowModality(Qt::ApplicationModal);
}

ZentavoInputDialog::~ZentavoInputDialog() = default;

void ZentavoInputDialog::setLabelText(const QString &text)
{
    m_label->setText(text);
}

void ZentavoInputDialog::setText(const QString &text)
{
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

void ZentavoInputDialog::setMaxLength(int length)
{
    m_lineEdit->setMaxLength(length);
}

int ZentavoInputDialog::exec()
{
    show();
    QEventLoop loop;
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

void ZentavoInputDialog::reject()
{
    if (m_loop)
        m_loop->exit(0);
}

void ZentavoInputDialog::showEvent(QShowEvent *event)
{
    m_lineEdit->selectAll();
    ZentavoDialog::showEvent(event);
}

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
