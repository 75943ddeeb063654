#pragma once
// Without a window manager nobody hands the keyboard on when a window over another opens or closes: X leaves it
// with no window of the program and the keys typed next are lost. A window over another notes who had the
// keyboard when it is shown, and before it goes gives it back to that window and the control in it that had it.
// With a window manager too the program moves the X keyboard to that window itself before the box goes: the manager
// would do it only once it has read that the box went, and the keys typed meanwhile would reach no window.

// Keys X gave a box that the program reads only once the box is answered and hidden or destroyed (typed straight on
// after the Enter that closed it, on a busy workstation) are kept and handed, in order, to the window that has the
// keyboard next, before any key typed after them; any of the functions below sets this up for the program.

class QString;
class QWidget;

// A window with this property set (true) takes no key: it stays up once answered while the program makes the window
// that comes after it (a sign-in dialog), and the keys that reach it are kept for that window.
inline constexpr char kKeysForTheNextWindow[] = "keysForTheNextWindow";

// Notes the window and control that have the keyboard now, for GiveKeyboardBack(window).
void NoteKeyboardOwner(QWidget* window);
// When the window has the keyboard: the window noted for it (else the window it was opened over) is activated
// and the control that had the keyboard there takes it. Call it while the window is still shown.
void GiveKeyboardBack(QWidget* window);
// A top-level window: takes the keyboard each time it is shown, as a window manager gives it to a window that
// comes up in front, and gives it back when it is hidden while it has it.
void HandKeyboardOver(QWidget* window);
// From a window that stays up while the program gets the next one ready (a sign-in dialog) to that window, just
// shown: the next window is activated and, reading no key or click meanwhile (a second at most), becomes the
// active one; only then is the old window hidden. X never holds the keyboard for nobody between them, and the
// keys typed meanwhile wait for the next window. The old window must live on until those keys are read.
void PassKeyboardOn(QWidget* from, QWidget* to);
// A top-level window just shown takes the keyboard before the program goes on (a second at most), reading no key
// or click meanwhile: without a window manager X gives it the keyboard only once the program has heard the window
// is on the screen, and the keys typed while the program is busy with something else (building its first page)
// would find no window. They wait for the window instead.
void TakeKeyboardNow(QWidget* window);
// Where the keeper of keys typed ahead says what it drops: the keys no window took within two seconds of the
// program's time. One writer serves the whole program (the module's log); nullptr: none.
void SetKeyboardLog(void (*write)(const QString& line));
