#include "uModalForm.h"

#include <QEventLoop>
#include <QWidget>

int RunModalForm(QWidget* form, int& result, bool& shown)
{
    result = 0;
    shown = true;
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QEventLoop loop;
    while (result == 0 && form->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    shown = false;
    form->hide();
    if (result == 0)
        result = 2;
    return result;
}
