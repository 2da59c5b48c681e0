#pragma once
// The settings page of the crash reporter: whether it shows its dialog after a crash, after how
// many seconds it saves the report by itself (application preferences 7 and 8; every change here
// clears preference 9, the factory choice), and the list of the report archives ("*.cdp") it
// saved under the data directory's "crash_dumps", newest first, to export to a chosen folder or
// delete. Copies and removals that fail are reported in one box naming the first files; emptying
// the folder is confirmed first. An export shows the waiting page over the window while the copies
// run on another thread. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QAbstractItemDelegate>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class WorkerProgressPage;

// The rows of the report list: a 48 x 48 icon in a 50 x 50 square at the left, the name in bold
// beside it; the selected row in the highlight colours, the row under the mouse on the
// alternate base.
class CrashReportDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

namespace Ui {
// The form of the crash report page.
struct CrashManagementWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *showCrashDialogLabel = nullptr;
    QCheckBox *showCrashDialogEdit = nullptr;
    QLabel *crashTimeoutLabel = nullptr;
    QHBoxLayout *timeoutLayout = nullptr;
    QSpinBox *restartTimeoutEdit = nullptr;
    QLabel *autoSaveInfoLabel = nullptr;
    QFrame *line = nullptr;
    QLabel *savedReportsLabel = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *deleteAllButton = nullptr;
    QListWidget *crashReportList = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class CrashManagementWidget : public TranslatableWidget<QWidget, Ui::CrashManagementWidget>
{
    Q_OBJECT

public:
    // The role of a row's absolute path.
    static constexpr int PathRole = Qt::UserRole + 1;

    explicit CrashManagementWidget(QWidget *parent = nullptr);
    ~CrashManagementWidget() override;

    // The folder the reports are read from: the data directory's "crash_dumps".
    static QString reportFolder();

    // Re-reads the report folder into the list.
    void refreshReports();

    // Copies each file into the folder under its own name, each copy inside its own watchdog
    // override and on a thread of its own while the event loop turns (the interface thread is
    // never held by a copy); a file already there is kept. The page, when given, shows which file
    // is copied and how many are done. Returns the names of the files not copied.
    static QStringList copyReports(const QStringList &sources, const QString &folder,
                                   WorkerProgressPage *page = nullptr);

public slots:
    void handlePreferenceValueChange(uint id, QVariant value);
    void onShowDialogToggled(bool on);
    void onTimeoutChanged(int seconds);
    void selectReports();
    void exportSelectedReports();
    void deleteSelectedReports();
    void deleteAllReports();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList selectedPaths() const;
    // One box naming how many files failed and the first of them; nothing when none did.
    void reportFailures(const QString &title, const QString &what, const QStringList &failedNames);
};
