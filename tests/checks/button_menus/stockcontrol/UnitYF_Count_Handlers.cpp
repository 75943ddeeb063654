// The handlers of the count window, in a file of their own.
void TfrmYF_Count::ConnectHandlers()
{
    connect(TBtnExp, &QPushButton::clicked, this, [this] { TBtnExpClick(); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(TBtnSave, &QPushButton::clicked, this, [this] { TBtnSaveClick(); });
    // The review button shows its menu itself.
    TBtnReview->setMenu(nullptr);
    connect(TBtnReview, &QToolButton::clicked, this, [this] { TBtnReviewClick(); });
}
