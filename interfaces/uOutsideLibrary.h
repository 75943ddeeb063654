#pragma once
// Loads an outside library from the host program's folder. The workstation names libraries by their
// Windows file names; host setting section "DLLMAP" maps such a name to ours (key "HisQrnYkt.dll", value
// "libHisQrnYkt.so"), and a name without an entry maps to "lib" + its base name + ".so". Messages keep the
// Windows file names. Never loaded by bare name, never from the working folder.

#include <QString>
#include <stdexcept>

struct YfDbSession;

// A library that could not be loaded or lacks an export: the message the user sees and the system's text.
class OutsideLibraryError : public std::runtime_error
{
public:
    OutsideLibraryError(const QString& message, const QString& detail);
    const QString& Message() const { return message_; }
    const QString& Detail() const { return detail_; }

private:
    QString message_, detail_;
};

class TOutsideLibrary
{
public:
    explicit TOutsideLibrary(const QString& windowsFileName);
    ~TOutsideLibrary(); // frees the library
    TOutsideLibrary(const TOutsideLibrary&) = delete;
    TOutsideLibrary& operator=(const TOutsideLibrary&) = delete;

    // Our file name for a Windows file name; "" when the mapped name is not a plain file name.
    static QString LocalFileName(const QString& windowsFileName);
    const QString& WindowsFileName() const { return windowsName_; }
    // Absolute path in the host program's folder ("" when the mapping is refused).
    QString Path() const;
    bool FileExists() const;

    // Loads the library. A missing file throws missingMessage, a failed load loadMessage, both with the
    // system's text as detail.
    void Load(const QString& missingMessage, const QString& loadMessage);
    bool Loaded() const { return handle_ != nullptr; }
    // The export; throws the system's text when it is missing.
    void* Symbol(const char* name);
    template <class F> F Function(const char* name) { return reinterpret_cast<F>(Symbol(name)); }
    void Free();

    // "不能加载" + name + "请拷贝该文件到应用程序目录下！"
    static QString CannotLoadText(const QString& windowsFileName);

private:
    QString windowsName_;
    void* handle_ = nullptr;
};

// The module's database session as the outside libraries receive it: statements run on DBHis, inside
// the module's transaction.
YfDbSession* ModuleDbSession();
