/*
 * Shows a type tree next to a profile table and lets the tree's selection drive the table's
 * filter. setModels attaches both models and watches the tree's new selection model. From then on
 * each selection change is turned into a 32-bit key and passed to the table, where all ones stands
 * for no filter.
 */
#include "widgets/calvio/ProfilesManagementWidget.h"

#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/DeselectableView.h"
#include "widgets/calvio/ProfileTableWidget.h"
#include "widgets/calvio/ProfiledTypes.h"

#include "fixture_library/FixtureLibraryRoles.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/IconFiles.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>

namespace {

// The 32-bit key of the tree row's key role; all ones when it holds none.
quint32 profilesPageRowKey(const QModelIndex &index)
{
    QVariant value = index.data(FixTemplateKeyRole);
    const int keyType = qMetaTypeId<FixTemplateKey>();
    // Conversion is tried only when the type differs, and it changes value in place, so the read
    // below sees the converted key. Data that cannot be converted gives all ones, which leaves the
    // table unfiltered.
    if (value.userType() != keyType && !value.convert(keyType))
        return 0xFFFFFFFFu;
    return Calvio::Models::fixTemplateKeyValue(value.value<FixTemplateKey>());
}

} // namespace

namespace Calvio::Widgets {

ProfilesManagementWidget::ProfilesManagementWidget(OperationDelegate *delegate, quint32 flags, QWidget *parent)
    : TranslatableWidget(parent),
      m_label(new QLabel(this)),
      m_typeTree(new DeselectableView<QTreeView>(this)),
      m_table(new ProfileTableWidget(delegate, flags, this))
{
    m_label->setObjectName(QStringLiteral("filterLabel"));
    m_typeTree->setObjectName(QStringLiteral("typeTree"));
    connect(m_table, &ProfileTableWidget::cancelled, this, &ProfilesManagementWidget::cancelled);

    m_typeTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_typeTree->setMaximumWidth(int(dpiScaled(200)));
    m_typeTree->header()->hide();

    QFont font = m_label->font();
    font.setWeight(75);
    m_label->setFont(font);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_typeTree, 1, 0);
    // The table spans both rows of the second column, so it stands as tall as the label and the
    // tree together.
    layout->addWidget(m_table, 0, 1, 2, 1);
}

void ProfilesManagementWidget::setModels(Models::AvailableProfiles *available, Models::ProfiledTypes *types)
{
    // setModel gives the view a new selection model without deleting the old one, so the old
    // connection is dropped first. On the first call the connection is still empty and
    // disconnecting it does nothing.
    disconnect(m_selectionConnection);
    m_table->setModel(available);
    m_typeTree->setModel(types);
    // Connecting has to wait until after setModel, since before it selectionModel would still
    // return the previous one.
    if (QItemSelectionModel *selection = m_typeTree->selectionModel())
        m_selectionConnection = connect(selection, &QItemSelectionModel::selectionChanged, this,
                                        &ProfilesManagementWidget::handleTypeSelectionChanged);
    // A fresh selection model starts empty and emits no change, so a key left from the previous
    // models has to be cleared here.
    m_table->setFilterKey(0xFFFFFFFFu);
}

void ProfilesManagementWidget::retranslate()
{
    m_label->setText(tr("Fixture Type Filter"));
}

void ProfilesManagementWidget::handleTypeSelectionChanged()
{
    QItemSelectionModel *selection = m_typeTree->selectionModel();
    const QModelIndexList selected = selection ? selection->selectedIndexes() : QModelIndexList();
    // Single selection leaves at most one row, so the first index is enough. Deselecting gives an
    // empty list and removes the filter.
    m_table->setFilterKey(selected.isEmpty() ? 0xFFFFFFFFu : profilesPageRowKey(selected.first()));
}

} // namespace Calvio::Widgets
