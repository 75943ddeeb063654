// Planted: an error's own text shown in a label, a status bar and a memo; the same texts with their user part.
void TfrmYF_Slip::Failed(const DbError& e, const std::exception& x)
{
    lblResult->setText(u"失败,"_s + e.Message());
    statusBar()->showMessage(QString::fromUtf8(x.what()));
    memoLog->appendPlainText(e.ErrorText());
    lblResult->setText(u"失败,"_s + ExtractUserMessage(e.Message()));
    memoLog->appendPlainText(ExtractErrorMessage(e.ErrorText()));
    lblResult->setText(u"保存失败"_s);
}
