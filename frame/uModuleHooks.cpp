/*
 * Holds the hooks that other units plug into the frame, mostly as one std::function slot per hook.
 * A setter replaces what its slot held, and the matching run function calls the slot or falls back
 * to a neutral result when it is empty. Environment steps differ: they collect in a list and run
 * together. The key press time at the end is a plain stored value.
 */
#include "uModuleHooks.h"

#include <vector>

namespace {

// Built on first call, so a unit that registers from its own static initializer finds the list
// ready whatever the initialization order.
std::vector<std::function<void()>>& EnvironmentSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

std::function<void(QWidget*)>& GridLayoutApplier()
{
    static std::function<void(QWidget*)> apply;
    return apply;
}

std::function<bool(QWidget*)>& SqlSecurityCheck()
{
    static std::function<bool(QWidget*)> check;
    return check;
}

std::function<bool(int&)>& StaffCardReader()
{
    static std::function<bool(int&)> read;
    return read;
}

std::function<void(const THostContext*)>& CardReaderSettingsLoader()
{
    static std::function<void(const THostContext*)> load;
    return load;
}

std::function<void(QWidget*, const TQueryOptionInfo&)>& LookupEditConfigurer()
{
    static std::function<void(QWidget*, const TQueryOptionInfo&)> configure;
    return configure;
}

} // namespace

void RegisterEnvironmentHook(std::function<void()> step)
{
    // Nothing filters duplicates: a step registered twice runs twice.
    EnvironmentSteps().push_back(std::move(step));
}

void RunEnvironmentHooks()
{
    // Runs in registration order; an exception ends the loop and skips the later steps. A step
    // must not register another, since push_back may reallocate the vector being walked.
    for (const auto& step : EnvironmentSteps())
        step();
}

void SetGridLayoutApplier(std::function<void(QWidget*)> apply)
{
    // An empty function switches the hook off again.
    GridLayoutApplier() = std::move(apply);
}

void ApplyGridLayouts(QWidget* formOrFrame)
{
    if (GridLayoutApplier())
        GridLayoutApplier()(formOrFrame);
}

void SetSqlSecurityCheck(std::function<bool(QWidget*)> check)
{
    SqlSecurityCheck() = std::move(check);
}

bool RunSqlSecurityCheck(QWidget* formOrFrame)
{
    // No check means consent, and the short circuit keeps an empty std::function from being
    // called, which would throw.
    return !SqlSecurityCheck() || SqlSecurityCheck()(formOrFrame);
}

void SetCardReaderSettingsLoader(std::function<void(const THostContext*)> load)
{
    CardReaderSettingsLoader() = std::move(load);
}

void LoadCardReaderSettings(const THostContext* context)
{
    if (CardReaderSettingsLoader())
        CardReaderSettingsLoader()(context);
}

void SetStaffCardReader(std::function<bool(int& staffNo)> read)
{
    StaffCardReader() = std::move(read);
}

bool ReadStaffCard(int& staffNo)
{
    // The opposite default: without a reader the answer is false and staffNo keeps its value.
    return StaffCardReader() && StaffCardReader()(staffNo);
}

void SetLookupEditConfigurer(std::function<void(QWidget*, const TQueryOptionInfo&)> configure)
{
    LookupEditConfigurer() = std::move(configure);
}

void ConfigureLookupEdit(QWidget* edit, const TQueryOptionInfo& info)
{
    if (LookupEditConfigurer())
        LookupEditConfigurer()(edit, info);
}

namespace {
quint64 keyPressTime = 0;
}

void NoteKeyPressTime(quint64 timestamp)
{
    // Passing 0 wipes the time of an earlier press.
    keyPressTime = timestamp;
}

quint64 KeyPressTime()
{
    return keyPressTime;
}
