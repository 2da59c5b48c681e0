#pragma once
// The base of the dialogs over a library of files kept on the processor: a list of the files and
// four command buttons (import from removable media, export the selected file, activate it,
// delete files). A derived class supplies the list's model, implements the four operations,
// enables Import when it can import and connects cacheSelected to the list's selection changes;
// this base keeps Export, Activate, Delete and Ok in step with the selection and handles the two
// modes: browse (0: Close only; a double click accepts and activates) and choose (1: Activate
// hidden, Ok and Cancel; a double click accepts with that file chosen).
//
// Names in the list come from the folder or from a client: libraryFilePath joins one to the
// library folder only when it names an entry directly inside it. Main thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/dialogs/ZentavoDialog.h"

#include <QPersistentModelIndex>

class QCommandLinkButton;
class QDialogButtonBox;
class QDir;
class QGridLayout;
class QHBoxLayout;
class QListView;
class QSpacerItem;

namespace Ui {
// The form of the file library dialogs.
struct FileLibraryDialog
{
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QCommandLinkButton *importButton = nullptr;
    QCommandLinkButton *exportButton = nullptr;
    QCommandLinkButton *activateButton = nullptr;
    QCommandLinkButton *deleteButton = nullptr;
    QListView *libraryList = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class FileLibraryDialog : public TranslatableWidget<ZentavoDialog, Ui::FileLibraryDialog>
{
    Q_OBJECT

public:
    enum Mode { Browse = 0, Choose = 1 };

    explicit FileLibraryDialog(QWidget *parent = nullptr);
    ~FileLibraryDialog() override;

    void setMode(int mode);
    int mode() const { return m_mode; }
    // The file chosen last (by a single selection or a double click); invalid when none is, or
    // once its row has left the model.
    QModelIndex chosenIndex() const { return m_chosenIndex; }

    // The path of fileName inside folder, or a null string when the name is not one plain entry
    // of it (empty, ".", "..", holding "/" or NUL, so also any absolute path).
    static QString libraryFilePath(const QDir &folder, const QString &fileName);

public slots:
    virtual void import() = 0;
    virtual void exportSelected() = 0;
    virtual void activateSelected() = 0;
    virtual void deleteSelected() = 0;
    // Takes the list's selection: one file becomes the chosen index and enables Export, Activate
    // and Ok; any selection enables Delete.
    void cacheSelected();
    void handleDoubleClick(const QModelIndex &index);

private:
    int m_mode = Browse;
    QPersistentModelIndex m_chosenIndex;
};
