// Qt's own dialogs read in Chinese once the translations are installed: the file dialog's labels and buttons and
// the standard buttons of a box.

#include "QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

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

    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("继续?"),
        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    for (const auto which : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
        EXPECT_TRUE(Chinese(box.button(which)->text())) << box.button(which)->text().toStdString();

    QFileDialog dialog(nullptr, QStringLiteral("保存文件"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(Chinese(label->text())) << name << ": " << label->text().toStdString();
    }
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        EXPECT_TRUE(Chinese(button->text())) << button->text().toStdString();
}

} // namespace
