/*
 * Builds the form shared by the file library dialogs and turns the list's selection into one
 * remembered index and a set of enabled buttons. The constructor disables the commands, routes
 * clicks to the derived class's operations and enters browse mode; setMode can later swap the
 * button box and its connections. Selection changes come in through cacheSelected and double
 * clicks through handleDoubleClick, and both write m_chosenIndex, which the operations can read
 * through chosenIndex(). libraryFilePath uses none of this state.
 */
#include "widgets/dialogs/FileLibraryDialog.h"

#include "os/files/FileSystem.h"

#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QCommandLinkButton *commandButton(QWidget *form, const char *name, bool largeIcon)
{
    auto *button = new QCommandLinkButton(form);
    button->setObjectName(QLatin1String(name));
    if (largeIcon)
        button->setIconSize(QSize(32, 32));
    return button;
}

// Looks the text up at each call, so running retranslateUi again after a language change yields
// the new texts.
QString translate(const char *text)
{
    return QCoreApplication::translate("FileLibraryDialog", text);
}

} // namespace

// The Ok and Cancel buttons made here last only until the constructor calls setMode. retranslateUi
// must come after the four command buttons exist, because it dereferences them.
void Ui::FileLibraryDialog::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FileLibraryDialog"));
    form->resize(708, 376);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(9, 9, 9, 9);
    importButton = commandButton(form, "importButton", true);
    horizontalLayout->addWidget(importButton);
    exportButton = commandButton(form, "exportButton", true);
    horizontalLayout->addWidget(exportButton);
    activateButton = commandButton(form, "activateButton", false);
    horizontalLayout->addWidget(activateButton);
    deleteButton = commandButton(form, "deleteButton", true);
    horizontalLayout->addWidget(deleteButton);
    gridLayout->addLayout(horizontalLayout, 0, 0, 1, 3);
    libraryList = new QListView(form);
    libraryList->setObjectName(QStringLiteral("libraryList"));
    gridLayout->addWidget(libraryList, 1, 0, 1, 3);
    // The grid has zero margins, so the list reaches the form's edges; the fixed spacers put 9
    // pixels around the button box instead.
    gridLayout->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 1);
    gridLayout->addItem(new QSpacerItem(9, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 3, 0);
    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 3, 1);
    gridLayout->addItem(new QSpacerItem(9, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 3, 2);
    gridLayout->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 1);
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::FileLibraryDialog::retranslateUi(QWidget *)
{
    importButton->setText(translate("Import..."));
    importButton->setDescription(translate("Import files from removable media"));
    exportButton->setText(translate("Export..."));
    exportButton->setDescription(translate("Export file to removable media"));
    activateButton->setText(translate("Activate"));
    activateButton->setDescription(translate("Activate the selected file"));
    deleteButton->setText(translate("Delete"));
    deleteButton->setDescription(translate("Delete files from the processor"));
}

FileLibraryDialog::FileLibraryDialog(QWidget *parent) : TranslatableWidget(parent)
{
    importButton->setEnabled(false);
    exportButton->setEnabled(false);
    activateButton->setEnabled(false);
    deleteButton->setEnabled(false);
    libraryList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The four operations are virtual, so a click runs the derived class's override although the
    // base's member is named here.
    connect(importButton, &QCommandLinkButton::clicked, this, &FileLibraryDialog::import);
    connect(exportButton, &QCommandLinkButton::clicked, this, &FileLibraryDialog::exportSelected);
    connect(activateButton, &QCommandLinkButton::clicked, this, &FileLibraryDialog::activateSelected);
    connect(deleteButton, &QCommandLinkButton::clicked, this, &FileLibraryDialog::deleteSelected);
    connect(libraryList, &QListView::doubleClicked, this, &FileLibraryDialog::handleDoubleClick);

    FileLibraryDialog::setMode(Browse);
    resize(600, 451);
}

FileLibraryDialog::~FileLibraryDialog() = default;

void FileLibraryDialog::setMode(int mode)
{
    m_mode = mode;
    if (mode == Browse) {
        // Replaces the old standard buttons with new ones, so a button pointer fetched before a
        // mode change must not be kept. Close has the reject role and arrives as rejected().
        buttonBox->setStandardButtons(QDialogButtonBox::Close);
        // The unique connection keeps a repeated setMode from making one click call reject twice.
        connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject, Qt::UniqueConnection);
        disconnect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    } else if (mode == Choose) {
        activateButton->hide();
        connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept, Qt::UniqueConnection);
        connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject, Qt::UniqueConnection);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Has to follow setStandardButtons, which has just created this button enabled;
        // cacheSelected enables it once a single file is selected.
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    }
}

void FileLibraryDialog::cacheSelected()
{
    // A list without a model has no selection model and counts as an empty selection. With three
    // files selected the size is 3, so the chosen index is cleared and Export, Activate and Ok go
    // off, while Delete stays on.
    const QModelIndexList selected =
        libraryList->selectionModel() ? libraryList->selectionModel()->selectedIndexes() : QModelIndexList();
    bool valid = false;
    if (selected.size() == 1) {
        m_chosenIndex = selected.first();
        valid = m_chosenIndex.row() >= 0 && m_chosenIndex.column() >= 0 && m_chosenIndex.model();
    } else {
        m_chosenIndex = QPersistentModelIndex();
    }
    exportButton->setEnabled(valid);
    activateButton->setEnabled(valid);
    // In browse mode the box holds just Close, and this pointer is null.
    if (QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(valid);
    deleteButton->setEnabled(!selected.isEmpty());
}

void FileLibraryDialog::handleDoubleClick(const QModelIndex &index)
{
    m_chosenIndex = index;
    if (m_mode == Choose) {
        accept();
    } else if (m_mode == Browse) {
        // The index was stored above, so activateSelected can read the double-clicked file from
        // chosenIndex() after the dialog has been accepted.
        accept();
        activateSelected();
    }
}

QString FileLibraryDialog::libraryFilePath(const QDir &folder, const QString &fileName)
{
    // The check comes first because absoluteFilePath returns an absolute name unchanged and keeps
    // ".." in the result. In /lib, "a.dat" gives /lib/a.dat, while "../a.dat" gives a null string
    // that the caller has to test for.
    if (!isPlainFileName(fileName))
        return QString();
    return folder.absoluteFilePath(fileName);
}
