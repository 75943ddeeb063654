// Qt's own dialogs read in Chinese once the translations are installed: the file dialog's labels and buttons and
// the standard buttons of a box.

#include "QtTranslations.h"
#include "FileDialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// True as soon as one character lies in the basic block of Chinese ideographs. "取消(&C)" passes
// despite its Latin letter, while "Cancel" and an empty text fail.
bool Chinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

TEST(QtTranslations, TheFileDialogAndTheStandardButtonsSpeakChinese)
{
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_TRUE(InstallQtTranslations()); // a second caller finds them in place

    // Built after the install, so that its button texts are looked up with the translators in
    // place.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("继续?"),
        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    // Cancel is held to its exact word. The other three need only contain an ideograph, which
    // leaves their wording free.
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    for (const auto which : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
        EXPECT_TRUE(Chinese(box.button(which)->text())) << box.button(which)->text().toStdString();

    QFileDialog dialog(nullptr, QStringLiteral("保存文件"));
    // The labels looked up below are widgets of Qt's own dialog. A native dialog of the platform
    // would have none of them to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        // Stops the test here if the name finds nothing, since the next check reads through the
        // pointer.
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(Chinese(label->text())) << name << ": " << label->text().toStdString();
    }
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        EXPECT_TRUE(Chinese(button->text())) << button->text().toStdString();
}

// The file dialog's list of a folder: a folder's kind in Chinese and its date as the pharmacy writes dates, not a
// month's English name ("18 Dec"), whatever the workstation's language.
TEST(QtTranslations, TheFileDialogsListNamesAFolderAndItsDateInChinese)
{
    // Repeated here because this test may run alone or first. A further call is harmless, as the
    // test above shows.
    ASSERT_TRUE(InstallQtTranslations());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder is new, so this is the one entry the dialog has to list.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("报表")));

    QFileDialog dialog(nullptr, QStringLiteral("保存文件"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    PrepareFileDialog(dialog);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    // Fetched after PrepareFileDialog, so that the model read is the one the view really shows by
    // then.
    QAbstractItemModel* model = view->model();
    QModelIndex folder;
    QElapsedTimer waited;
    waited.start();
    // The file model reads folders in the background and adds rows through events, so the list may
    // be empty at first. The loop handles events in short turns until the row appears and gives up
    // after ten seconds. The root is asked for again each turn, because it may change while the
    // folder loads.
    while (!folder.isValid() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->index(r, 0, root).data().toString() == QStringLiteral("报表"))
                folder = model->index(r, 0, root);
    }
    ASSERT_TRUE(folder.isValid()) << "the folder was never listed";
    // Column 2 of Qt's file model is the kind and column 3 the date of change. Both are read from
    // the row of the name found in column 0.
    const QString kind = folder.siblingAtColumn(2).data().toString();
    EXPECT_TRUE(Chinese(kind)) << kind.toStdString();
    const QString date = folder.siblingAtColumn(3).data().toString();
    // The folder was made a moment ago, so its date must carry the current year in full.
    EXPECT_TRUE(date.contains(QString::number(QDate::currentDate().year()))) << date.toStdString();
    // A single Latin letter is enough to fail: it would mean a month's name or an AM/PM mark got
    // through.
    EXPECT_FALSE(date.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << date.toStdString();
}

} // namespace
