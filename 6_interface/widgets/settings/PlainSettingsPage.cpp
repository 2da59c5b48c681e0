#include "widgets/settings/PlainSettingsPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlainSettingsPage::PlainSettingsPage(const QString &title, QWidget *parent)
    : QWidget(parent), m_titleLabel(new QLabel(title, this))
{
    m_titleLabel->setObjectName(QStringLiteral("plainPageTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel, 1);
}
