// The texts a monkey run reads for raw server words: what the windows show a person, each once.

#include "HostTextLog.h"
#include "HostRun.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HostTextLog, AWindowsTitleMessageAndColumnTitlesAreWrittenOnceEachUnderItsOwnWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texts.log"_s);
    HostTextLog log(path);
    QWidget page;
    page.setWindowTitle(u"门诊处方复核"_s);
    page.show();
    QDialog box(&page);
    box.setWindowTitle(u"错误"_s);
    auto* label = new QLabel(u"syntax error at or near \"ORDER\"\nLINE 1"_s, &box);
    label->move(0, 0);
    auto* grid = new QTableView(&box);
    grid->move(0, 40);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({u"药品名称"_s, u"CLBZMC"_s});
    grid->setModel(&model);
    auto* hidden = new QLabel(u"不显示"_s, &box);
    hidden->hide();
    box.show();
    // Read as it shows and again while it stays.
    QEventLoop wait;
    QTimer::singleShot(1200, &wait, &QEventLoop::quit);
    wait.exec();
    const QStringList lines = HostRun::Lines(path);
    for (const QString& text :
        {u"QDialog\t错误"_s, u"QDialog\tsyntax error at or near \"ORDER\"\\nLINE 1"_s, u"QDialog\tCLBZMC"_s})
        EXPECT_EQ(lines.count(text), 1) << text.toStdString() << " in " << lines.join(u" | "_s).toStdString();
    EXPECT_EQ(lines.count(u"QWidget\t门诊处方复核"_s), 1);
    // The box's texts are its own, not those of the window under it.
    EXPECT_FALSE(lines.join(u'\n').contains(u"QWidget\tsyntax"_s)) << lines.join(u" | "_s).toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(u"不显示"_s));
}

// After the log's next reading, it holds the box's message and not the routine's whole text in its detail.
void ExpectMessageWithoutDetail(const QString& path)
{
    QEventLoop wait;
    QTimer::singleShot(1200, &wait, &QEventLoop::quit);
    wait.exec();
    const QString lines = HostRun::Lines(path).join(u'\n');
    EXPECT_TRUE(lines.contains(u"该功能尚未开放!"_s)) << lines.toStdString();
    EXPECT_FALSE(lines.contains(u"SP_YF_YPKCJZ"_s)) << lines.toStdString();
}

// The error box's detail pane holds the server's whole text by design, for whoever supports the user: opened, it is
// not read as a raw text, while the box's message is.
TEST(HostTextLog, TheErrorBoxsDetailPaneIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texts.log"_s);
    HostTextLog log(path);
    TfrmMessage box;
    box.MsgIcon = 2;
    box.cxmMsgContent->setPlainText(u"该功能尚未开放!"_s);
    box.cxmMsgDetail->setPlainText(u"SP_YF_YPKCJZ:该功能尚未开放!*"_s);
    box.show();
    box.cxbtnDetail->click();
    ASSERT_TRUE(box.cxmMsgDetail->isVisible());
    ExpectMessageWithoutDetail(path);
}

// The host's own box shows a detail the same way, behind its details button.
TEST(HostTextLog, TheHostBoxsDetailIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texts.log"_s);
    HostTextLog log(path);
    QMessageBox box(QMessageBox::Critical, u"错误"_s, u"该功能尚未开放!"_s);
    box.setDetailedText(u"SP_YF_YPKCJZ:该功能尚未开放!*"_s);
    box.show();
    QAbstractButton* details = nullptr;
    for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole)
            details = b;
    ASSERT_NE(details, nullptr);
    details->click();
    ExpectMessageWithoutDetail(path);
}

} // namespace
