#pragma once
// Steps that units built on the frame add to its fixed sequences: the end of the environment load (the
// grid settings manager), the saved grid layouts of a new form or frame, and the SQL check of a form's
// queries before they open, and the card reader's settings on every call. Without a registered step the
// sequence skips it.

#include <QtGlobal>
#include <functional>

class QWidget;
class TQueryOptionInfo;
struct THostContext;

void RegisterEnvironmentHook(std::function<void()> step);
void RunEnvironmentHooks();

void SetGridLayoutApplier(std::function<void(QWidget* formOrFrame)> apply);
// A form or frame at its creation; a dialog with a grid that is no form at the end of its constructor.
void ApplyGridLayouts(QWidget* formOrFrame);

// Answers false to refuse opening a query of the form (the check shows its own message).
void SetSqlSecurityCheck(std::function<bool(QWidget* formOrFrame)> check);
bool RunSqlSecurityCheck(QWidget* formOrFrame);

// The card reader of the outside-system interfaces re-reads its settings on every call of the module.
void SetCardReaderSettingsLoader(std::function<void(const THostContext*)> load);
void LoadCardReaderSettings(const THostContext* context);

// The staff card the identity check reads: true with the card holder's staff number; false when no card
// was read (the reader has said why). Without a reader no card is read.
void SetStaffCardReader(std::function<bool(int& staffNo)> read);
bool ReadStaffCard(int& staffNo);

// Lookup edits belong to the shared controls: they take an input method loaded by the frame through the
// step the controls register. It throws for settings the edit cannot take. Without one nothing is set.
void SetLookupEditConfigurer(std::function<void(QWidget* edit, const TQueryOptionInfo& info)> configure);
void ConfigureLookupEdit(QWidget* edit, const TQueryOptionInfo& info);

// The window system's time (ms) of the key press the module's forms are handling now, 0 when the press
// carried none. A swipe reader is told from typing by these times: keys typed while the window was busy
// are handled in a burst, but keep the times they were pressed at.
void NoteKeyPressTime(quint64 timestamp);
quint64 KeyPressTime();
