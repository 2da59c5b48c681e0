#pragma once
// What the file browser's tests share: a fake mount that records what it was asked, a temporary
// tree with a folder standing in for the USB mount point, and answering a modal dialog once its
// own event loop runs.

#include "MessageBoxAnswers.h"
#include "os/mounts/DiskNotification.h"
#include "os/mounts/MountGuard.h"
#include "os/mounts/MountOperations.h"
#include "widgets/file_browser/FileBrowserDialog.h"
#include "widgets/file_browser/FileBrowserList.h"
#include "widgets/file_browser/FileBrowserModel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

namespace file_browser_testing {

class FakeMount : public MountOperations
{
public:
    bool mount(const QString &devicePath, int *error) override
    {
        mounts.push_back(devicePath);
        if (!canMount)
            *error = refusal;
        return canMount;
    }
    bool unmount() override
    {
        ++unmounts;
        return true;
    }

    bool canMount = true;
    int refusal = EINVAL; // the system's reason when it cannot mount
    std::vector<QString> mounts;
    int unmounts = 0;
};

// A temporary tree: "usb" is the mount point, "internal" a folder of the unit's own disk. No
// drive is listed and no device remembered at the start and at the end.
class BrowserTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usb")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("internal")));
        FileBrowserDialog::setUsbMountPoint(path(QStringLiteral("usb")));
        FileBrowserDialog::setLastUsbDevice(QString());
        setMountGuardOperations(mount);
        DiskNotification::stop();
    }
    void TearDown() override
    {
        DiskNotification::stop();
        setMountGuardOperations(nullptr);
        FileBrowserDialog::setLastUsbDevice(QString());
        FileBrowserDialog::setUsbMountPoint(QStringLiteral("/usb"));
    }

    QString path(const QString &relative) const { return QDir(root.path()).absoluteFilePath(relative); }
    void makeFolder(const QString &relative)
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(relative)) << relative.toStdString();
    }
    void makeFile(const QString &relative, const QByteArray &bytes = "x")
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
    }

    QTemporaryDir root;
    std::shared_ptr<FakeMount> mount = std::make_shared<FakeMount>();
};

// Runs the answer once a modal widget of the type is active (the nested loop of its exec runs);
// tries again on later turns of the event loop while another modal widget is active.
template<typename Widget> void answerModal(std::function<void(Widget *)> answer, int triesLeft = 2000)
{
    QTimer::singleShot(0, [answer, triesLeft] {
        if (auto *widget = dynamic_cast<Widget *>(QApplication::activeModalWidget())) {
            answer(widget);
            return;
        }
        if (triesLeft > 0)
            answerModal<Widget>(answer, triesLeft - 1);
        else
            ADD_FAILURE() << "no modal widget came";
    });
}

// A browser dialog of the tree, made for each test.
class BrowserDialogTest : public BrowserTree
{
protected:
    void SetUp() override
    {
        BrowserTree::SetUp();
        dialog = std::make_unique<FileBrowserDialog>();
    }
    void TearDown() override
    {
        dialog.reset();
        BrowserTree::TearDown();
    }
    void show()
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    std::unique_ptr<FileBrowserDialog> dialog;
};

// Records the next message box's title and text into the answer and closes it with Escape's
// answer; then runs next, if any (for a box that follows).
inline void recordAndClose(BoxAnswer *answer, std::function<void()> next = nullptr)
{
    answerModal<ZentavoMessageBox>([answer, next](ZentavoMessageBox *box) {
        answer->title = box->windowTitle();
        answer->text = box->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        ++answer->shown;
        if (next)
            next();
        box->reject();
    });
}

// Acting on a shown browser as a user does: the list is laid out once the window is exposed.
inline QPoint centreOf(FileBrowserDialog *shown, const QModelIndex &index)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
    shown->ui().fileTable->doItemsLayout();
    EXPECT_TRUE(index.isValid());
    return shown->ui().fileTable->visualRect(index).center();
}

inline void clickName(FileBrowserDialog *shown, const QString &name)
{
    const QPoint at = centreOf(shown, shown->model()->indexOfName(name));
    QTest::mouseClick(shown->ui().fileTable->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline void doubleClickRow(FileBrowserDialog *shown, int row)
{
    const QPoint at = centreOf(shown, shown->model()->index(row));
    QWidget *viewport = shown->ui().fileTable->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

// Presses Ok; a browser that stays open is a failure and is closed, so the test goes on.
inline void pressOk(FileBrowserDialog *shown)
{
    QTest::mouseClick(shown->ui().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    if (shown->isVisible()) {
        ADD_FAILURE() << "the browser did not accept";
        shown->reject();
    }
}

// Answers the next browser by typing the name and pressing Ok, or cancels it for a null name;
// startName, when given, receives the name the browser proposed.
inline void typeSaveName(const QString &name, QString *startName = nullptr)
{
    answerModal<FileBrowserDialog>([name, startName](FileBrowserDialog *shown) {
        if (startName)
            *startName = shown->ui().nameEdit->text();
        if (name.isNull()) {
            shown->reject();
            return;
        }
        QLineEdit *edit = shown->ui().nameEdit;
        edit->setText(name);
        emit edit->editingFinished();
        pressOk(shown);
    });
}

} // namespace file_browser_testing
