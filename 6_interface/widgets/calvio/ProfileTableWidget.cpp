/*
 * Shows an AvailableProfiles model through a filter proxy and turns clicks on Add, Remove and
 * Upload into calls of the operation delegate. The selection decides which profile is meant:
 * selectedProfile maps the proxy index back to the model, and updateButtons follows its result.
 * The table's rows are not edited here after a delegate call; changes come back through the model,
 * whose newProfile signal leads to handleNewProfile. Until setModel has been called there is no
 * selection, so Upload and Remove stay disabled.
 */
#include "widgets/calvio/ProfileTableWidget.h"

#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/DeselectableView.h"
#include "widgets/calvio/FixTemplateKeyFilter.h"
#include "widgets/calvio/OperationDelegate.h"
#include "widgets/dialogs/FileDialogs.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "fixture_library/CalvioProfileBundle.h"
#include "fixture_library/FixtureLibrary.h"
#include "os/mounts/MountGuard.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/IconFiles.h"

#include <QBoxLayout>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

namespace {

QPushButton *profileTableButton(QWidget *parent, const char *name, const char *iconFile)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(iconFromFiles({QLatin1String(iconFile)}));
    return button;
}

} // namespace

namespace Calvio::Widgets {

ProfileTableWidget::ProfileTableWidget(OperationDelegate *delegate, quint32 flags, QWidget *parent)
    : TranslatableWidget(parent),
      m_delegate(delegate),
      m_flags(flags),
      m_filter(new Models::FixTemplateKeyFilter(this)),
      m_table(new DeselectableView<QTableView>(this))
{
    m_table->setObjectName(QStringLiteral("profileTable"));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);

    // Upload and Cancel stay null without their flag, so each later use tests the pointer; Add and
    // Remove exist in every configuration.
    if (flags & ShowUploadButton)
        m_uploadButton = profileTableButton(this, "uploadButton", ":/icons/calvio_profile_upload_22x22.png");
    if (flags & ShowCancelButton)
        m_cancelButton = profileTableButton(this, "cancelButton", ":/icons/cancel_22x22.png");
    m_addButton = profileTableButton(this, "addButton", ":/icons/calvio_profile_add_22x22.png");
    m_removeButton = profileTableButton(this, "removeButton", ":/icons/calvio_profile_remove_22x22.png");

    auto *buttons = new QHBoxLayout;
    // The order of this list is the order on screen, and null buttons are skipped. When Upload
    // exists it takes position 0, which is why the stretch below can go in at position 1: Upload,
    // space, Add, Remove, Cancel.
    for (QPushButton *button : {m_uploadButton, m_addButton, m_removeButton, m_cancelButton}) {
        if (button)
            buttons->addWidget(button, 0);
    }
    // Upload alone on the left; otherwise the free space after the buttons when they sit above
    // the table, before them when below.
    if (m_uploadButton)
        buttons->insertStretch(1, 1);
    else if (flags & ButtonsAbove)
        buttons->addStretch(1);
    else
        buttons->insertStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    if (flags & ButtonsAbove)
        layout->insertLayout(0, buttons);
    else
        layout->addLayout(buttons);

    connect(m_addButton, &QPushButton::clicked, this, &ProfileTableWidget::handleAddClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &ProfileTableWidget::handleRemoveClicked);
    if (m_uploadButton)
        connect(m_uploadButton, &QPushButton::clicked, this, &ProfileTableWidget::handleUploadClicked);
    if (m_cancelButton)
        connect(m_cancelButton, &QPushButton::clicked, this, &ProfileTableWidget::cancelled);
    updateButtons();
}

ProfileTableWidget::~ProfileTableWidget()
{
    // Does nothing when no model was ever set, as the connection is then still an empty one.
    disconnect(m_newProfileConnection);
}

void ProfileTableWidget::setModel(Models::AvailableProfiles *model)
{
    // Both old connections go first. The proxy and the table stay the same objects across calls,
    // so a second call would otherwise leave updateButtons connected twice and the former model
    // still reporting its new profiles.
    disconnect(m_newProfileConnection);
    disconnect(m_selectionConnection);
    m_model = model;
    m_filter->setSourceModel(model);
    m_table->setModel(m_filter);

    // Widths for the first five columns; the sixth, the notes, takes the remaining width as the
    // stretched last section. This and the hiding below have to follow the table's setModel,
    // because the header has no sections to change before it.
    const int widths[] = {200, 150, 100, 150, 250};
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_table->setColumnWidth(column, int(dpiScaled(widths[column])));
    m_table->setColumnHidden(2, !(m_flags & ShowFixtureTypeColumn));

    // The selection model is created by the table's setModel, so it can only be connected from
    // here on.
    if (QItemSelectionModel *selection = m_table->selectionModel())
        m_selectionConnection =
            connect(selection, &QItemSelectionModel::selectionChanged, this, &ProfileTableWidget::updateButtons);
    // Queued because the model emits newProfile just before it appends the entry. The slot then
    // runs from the event loop, after the row is in, and its message box does not open in the
    // middle of a model change.
    if (model)
        m_newProfileConnection = connect(model, &Models::AvailableProfiles::newProfile, this,
                                         &ProfileTableWidget::handleNewProfile, Qt::QueuedConnection);
    // Called directly because a model reset clears the selection without emitting
    // selectionChanged.
    updateButtons();
}

void ProfileTableWidget::setFilterKey(quint32 key)
{
    m_filter->setKey(key);
    if (QItemSelectionModel *selection = m_table->selectionModel())
        selection->clearSelection();
    // Clearing a selection that is already empty emits no signal, so the buttons are brought up to
    // date here in any case.
    updateButtons();
}

quint32 ProfileTableWidget::filterKey() const
{
    return m_filter->key();
}

std::shared_ptr<const CachedProfile> ProfileTableWidget::selectedProfile() const
{
    QItemSelectionModel *selection = m_table->selectionModel();
    if (!selection || !m_model)
        return nullptr;
    // A selected row yields one index per column, all of the same row, so the first is enough. It
    // belongs to the proxy and must be mapped to the source: with a filter set, proxy row 0 may be
    // source row 5.
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.isEmpty())
        return nullptr;
    return m_model->profileAt(m_filter->mapToSource(selected.first()));
}

void ProfileTableWidget::retranslate()
{
    if (m_uploadButton) {
        m_uploadButton->setText(tr("Upload..."));
        m_uploadButton->setToolTip(tr("Upload selected profile to selected devices"));
    }
    m_addButton->setText(tr("Add..."));
    m_addButton->setToolTip(tr("Add profile"));
    m_removeButton->setText(tr("Remove"));
    m_removeButton->setToolTip(tr("Remove selected profile"));
    if (m_cancelButton)
        m_cancelButton->setText(tr("Cancel"));
}

void ProfileTableWidget::updateButtons()
{
    const bool selected = selectedProfile() != nullptr;
    if (m_uploadButton)
        m_uploadButton->setEnabled(selected);
    m_removeButton->setEnabled(selected);
}

void ProfileTableWidget::handleAddClicked()
{
    // Keeps a removable medium mounted while the file is read.
    FileDialogs::MountGuardHold guard;
    const QString path = FileDialogs::getCalvioProfileFileName(this, &guard);
    if (path.isEmpty())
        return;
    Calvio::ProfileBundle bundle;
    QFile file(path);
    // The bundle loaded here serves only as a check of the file; the delegate is given the path,
    // not the bundle. The order matters: a file that does not load never reaches
    // importProfileBundle. A failed load, a null delegate and a refused import all end in the same
    // warning.
    const bool added = bundle.load(file) && m_delegate && m_delegate->importProfileBundle(path);
    if (!added)
        MessageBoxes::current().warning(this, tr("Add Calvio Profile"),
                                        tr("The selected profile could not be loaded or was invalid."));
}

void ProfileTableWidget::handleRemoveClicked()
{
    // Taken before the question is asked and held by the shared pointer, so the answer applies to
    // the profile named in the box even if the selection or the model changes meanwhile.
    const std::shared_ptr<const CachedProfile> profile = selectedProfile();
    if (!profile || !m_delegate)
        return;
    const QString name = profile->metadata.name;
    const auto answer = MessageBoxes::current().question(
        this, tr("Remove Calvio Profile"),
        tr("Removing a profile cannot be undone. Are you sure you want to remove %1?").arg(name),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    // Cancel is the default button, so a removal takes an explicit Yes.
    if (answer != QMessageBox::Yes)
        return;
    // The row goes once the removal reaches the model; the profile may be gone by then.
    if (!m_delegate->removeProfile(*profile))
        MessageBoxes::current().critical(this, tr("Remove Calvio Profile"),
                                         tr("The profile %1 could not be removed.").arg(name));
}

void ProfileTableWidget::handleUploadClicked()
{
    const std::shared_ptr<const CachedProfile> profile = selectedProfile();
    if (!profile || !m_delegate)
        return;
    // The target panels are read at the click, not when the widget was set up.
    const UploadResult result = m_delegate->uploadProfile(m_delegate->selectedPanels(), *profile);
    // With three panels selected, sent 0 and skipped 3 gives the error naming the three and no
    // uploadStarted; sent 2 and skipped 1 gives the note about one panel and then uploadStarted.
    if (result.sent == 0) {
        const QString text = result.skipped > 0
            ? tr("The profile was not sent: none of the selected panels is of its fixture type (%n skipped).", nullptr,
                 result.skipped)
            : tr("The profile could not be sent to any panel.");
        MessageBoxes::current().critical(this, tr("Upload Calvio Profile"), text);
        return;
    }
    if (result.skipped > 0)
        MessageBoxes::current().information(
            this, tr("Upload Calvio Profile"),
            tr("%n selected panel(s) of another fixture type were skipped.", nullptr, result.skipped));
    emit uploadStarted();
}

void ProfileTableWidget::handleNewProfile(quint32 key)
{
    // A hidden table stays silent.
    if (!isVisible() || !m_model)
        return;
    const quint32 filter = m_filter->key();
    // The new row is visible under the current filter, so there is nothing to explain. With the
    // filter at all ones this is true for every key.
    if (Models::FixTemplateKeyFilter::accepts(Models::fixTemplateKeyFromValue(key), filter))
        return;
    FixtureLibrary *library = m_model->library();
    const QString profileType = library ? library->fixtureName(Models::fixTemplateKeyFromValue(key)) : QString();
    const QString selectedType = library ? library->fixtureName(Models::fixTemplateKeyFromValue(filter)) : QString();
    MessageBoxes::current().information(
        nullptr, tr("Profile Loaded Successfully"),
        tr("The loaded profile is for fixture type %1 but the selected type is %2. To view the imported profile "
           "select fixture type %1 for upload.")
            .arg(profileType, selectedType));
}

} // namespace Calvio::Widgets
