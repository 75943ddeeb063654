// The host's database connection: a password kept off the command line.

#include "HostDatabase.h"
#include "LoginDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(HostPassword, APasswordIsTakenOutOfTheConnectionText)
{
    struct Case
    {
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
        {"dbname=yf password=secret123", "dbname=yf"},
        {"password=secret123 dbname=yf host=/tmp", "dbname=yf host=/tmp"},
        {"host = db.hospital   password = 'se cret\\' 123'  user=pharmacy", "host = db.hospital user=pharmacy"},
        {"dbname='my db' password=a\\ b", "dbname='my db'"},
        {"password=x dbname=yf password=y", "dbname=yf"},
        {"dbname=yf user=pharmacy", "dbname=yf user=pharmacy"},
        {"", ""},
        {"postgresql://pharmacy:secret123@db.hospital:5432/his", "postgresql://pharmacy@db.hospital:5432/his"},
        {"postgres://:secret123@/his?host=/tmp", "postgres://@/his?host=/tmp"},
        {"postgresql://pharmacy:p%40ss@db.hospital/his", "postgresql://pharmacy@db.hospital/his"},
        {"postgresql:///his?password=secret123&sslmode=disable", "postgresql:///his?sslmode=disable"},
        {"postgresql://db.hospital/his?password=secret123", "postgresql://db.hospital/his"},
        {"postgresql://db.hospital/his", "postgresql://db.hospital/his"},
        {"dbname=yf password='secret123", "dbname=yf"},
        // an encoded keyword, a text libpq cannot read: nothing of the text stays
        {"postgresql://db.hospital/his?%70assword=secret123", ""},
        {"dbname=yf password secret123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(HostDatabase::WithoutPassword(c.given), QByteArray(c.shown));
    }
}

TEST(HostPassword, TheDialogHidesWhatIsTypedAndGivesItBack)
{
    struct Case
    {
        const char* button;
        std::optional<QString> answer;
    };
    const Case cases[] = {{"btnOK", QStringLiteral("s3cret")}, {"btnCancel", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        bool hidden = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                if (!dialog || !dialog->isVisible() || dialog->objectName() != QStringLiteral("PasswordDialog"))
                    continue;
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
                auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
                if (!edit || !button) {
                    dialog->reject();
                    continue;
                }
                hidden = edit->echoMode() == QLineEdit::Password;
                edit->setText(QStringLiteral("s3cret"));
                button->click();
            }
        });
        EXPECT_EQ(AskDatabasePassword(), c.answer);
        EXPECT_TRUE(hidden);
    }
}

} // namespace
