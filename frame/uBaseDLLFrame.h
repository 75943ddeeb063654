#pragma once
// The base of frames embedded in module forms.

#include <QFrame>
#include <QWidget>
#include <cstdint>
#include <utility>

// The base of frames embedded in forms: the same creation services; destruction sends the page-close
// command with parent 0.
class TBaseDLLFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TBaseDLLFrame(QWidget* parent = nullptr);
    ~TBaseDLLFrame() override;

    QFrame* pnlBaseFormContainer = nullptr;
    int32_t FrameTag = 0; // stays 0
    QString FrameText; // stays empty

    QString ClassName() const;
    // Runs the creation services once the components exist; CreateFrame<T> calls it.
    void DoCreate();

protected:
    virtual void FrameCreate();
    virtual void FrameResize() { }
    virtual bool CheckSqlSecurity();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool created_ = false;
    QString className_;
};

template <class T, class... Args> T* CreateFrame(Args&&... args)
{
    auto* frame = new T(std::forward<Args>(args)...);
    try {
        frame->DoCreate();
    } catch (...) {
        delete frame;
        throw;
    }
    return frame;
}
