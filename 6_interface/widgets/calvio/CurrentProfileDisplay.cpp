/*
 * Shows the current profile's name beside a button that leads to the upload dialog. The label is
 * the only store of the name: setText writes it there and profileName reads it back, so no second
 * copy has to be kept in step.
 */
#include "widgets/calvio/CurrentProfileDisplay.h"

#include "widgets/calvio/UploadDialog.h"

#include "vortan_widgets/ElidedLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace Calvio::Widgets {

CurrentProfileDisplay::CurrentProfileDisplay(OperationDelegate *delegate, QWidget *parent)
    : TranslatableWidget(parent), m_delegate(delegate), m_label(new ElidedLabel(this)), m_button(new QPushButton(this))
{
    m_label->setObjectName(QStringLiteral("profileName"));
    m_button->setObjectName(QStringLiteral("profileButton"));
    connect(m_button, &QPushButton::clicked, this, &CurrentProfileDisplay::handleChangeClicked);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_button, 0);
    // The button's text is needed for its size before the first polish.
    retranslate();
}

void CurrentProfileDisplay::setText(const QString &profileName)
{
    m_label->setText(profileName);
}

QString CurrentProfileDisplay::profileName() const
{
    return m_label->text();
}

// The translation context is written out because tr() would look the text up under the class name
// with its namespaces.
void CurrentProfileDisplay::retranslate()
{
    m_button->setText(QCoreApplication::translate("CurrentProfileDisplay", "Change..."));
}

// The dialog works on the delegate alone; nothing here updates the label afterwards, so a new name
// has to come in through setText.
void CurrentProfileDisplay::handleChangeClicked()
{
    openUploadDialog(m_delegate, window());
}

} // namespace Calvio::Widgets
