/*
 * Puts a filtered view of the fixture library into a modal picker. The library's model feeds
 * m_proxyModel, which is set to one fixture class; the delegate is built on that proxy and reports
 * picks through a callback that stores them in m_chosenKey. The constructor finishes all of this
 * before exec starts, and chooseFixtureType reads the key only after OK.
 */
#include "widgets/devices/ChangeFixtureTypesDialog.h"

#include "widgets/devices/FixtureTypesWidgetDelegate.h"

#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryModel.h"
#include "fixture_library/FixtureLibraryModels.h"
#include "models/ChangeFixtureTypeProxyModel.h"
#include "vortan_widgets/SearchField.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

FixTemplateKey ChangeFixtureTypesDialog::chooseFixtureType(const FixTemplateKey &current,
                                                           const SelectionSummary<FixtureClass> &selectionClass,
                                                           FixtureLibrary &library, QWidget *parent,
                                                           const Sources &sources)
{
    ChangeFixtureTypesDialog dialog(current, selectionClass, library, parent, sources);
    // The key is returned by value, as the dialog that holds it ends with this call.
    return dialog.exec() == QDialog::Accepted ? dialog.chosenKey() : FixTemplateKey();
}

ChangeFixtureTypesDialog::ChangeFixtureTypesDialog(const FixTemplateKey &current,
                                                   const SelectionSummary<FixtureClass> &selectionClass,
                                                   FixtureLibrary &library, QWidget *parent, const Sources &sources)
    : TranslatableWidget(parent),
      m_proxyModel(
          std::make_unique<ChangeFixtureTypeProxyModel>(sources.panelTopology, sources.painter, sources.stateMachine)),
      m_library(&library)
{
    m_proxyModel->setSourceModel(library.fixtureLibraryModel());
    // Without one shared class the list stays empty.
    m_proxyModel->setFixtureClass(selectionClass.isSingle() ? int(selectionClass.value()) : -1);
    createWidgets();
    retranslate();
    // Set after createWidgets, so the opening type replaces anything the callback may have stored
    // by then. An incomplete key is kept here but not passed to the delegate.
    m_chosenKey = current;
    if (current.isComplete())
        m_delegate->setCurrentFixtureTemplate(current);
    if (parent) {
        // A third of the parent each way, halves rounded up.
        resize(int(std::floor(parent->width() / 3.0 + 0.5)), int(std::floor(parent->height() / 3.0 + 0.5)));
    }
    m_delegate->connectModel();
}

ChangeFixtureTypesDialog::~ChangeFixtureTypesDialog()
{
    // The delegate stops following the proxy before the proxy goes.
    m_delegate.reset();
    m_proxyModel.reset();
}

void ChangeFixtureTypesDialog::createWidgets()
{
    m_label = new QLabel(this);
    // The callback captures this; the dialog owns the delegate and destroys it first, so the
    // pointer outlives its use.
    m_delegate = std::make_unique<FixtureTypesWidgetDelegate>(*m_proxyModel,
                                                              [this](const FixTemplateKey &key) { m_chosenKey = key; });
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    // The filter toggles are not placed: in this dialog those filters stay off.
    layout->addWidget(m_delegate->searchField());
    // Adding the tree to the layout makes the dialog its parent widget, as with the search field.
    layout->addWidget(m_delegate->treeView());
    layout->addWidget(m_buttonBox);
}

void ChangeFixtureTypesDialog::retranslate()
{
    // Needs the label and the delegate, so it may run only after createWidgets.
    setWindowTitle(tr("Change Type"));
    m_label->setText(tr("Select a new type"));
    m_delegate->retranslate();
}

void ChangeFixtureTypesDialog::showEvent(QShowEvent *event)
{
    const QModelIndex source = indexOfFixture(*m_library->fixtureLibraryModel(), m_chosenKey, 0);
    const QModelIndex view = m_proxyModel->mapFromSource(source);
    // A type that the filter hides, or that the library lacks, has no valid index here; the dialog
    // then opens without this selection, and m_chosenKey keeps its value.
    if (view.isValid() && m_delegate->treeView()) {
        m_delegate->treeView()->scrollTo(view, QAbstractItemView::EnsureVisible);
        m_delegate->treeView()->selectionModel()->select(view, QItemSelectionModel::ClearAndSelect);
    }
    TranslatableWidget::showEvent(event);
}
