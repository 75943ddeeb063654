#pragma once
// The host's main window as the module sees it: owner of the module's dialogs, centre of its boxes,
// disabled while an operation shows progress. Host and module share one application object, so the
// window is found among its top-level widgets.

class QWidget;

// The top-level widget marked with SetHostMainWindow, else the first top-level QMainWindow; nullptr
// when the host has no main window.
QWidget* HostMainWindow();
// Marks the window (a property on the widget, so the module's copy of this layer sees it too);
// nullptr clears every mark.
void SetHostMainWindow(QWidget* window);
// The window a box or dialog of the module is shown over, its owner on the desktop: the modal dialog shown last,
// else the window of the program that has the keyboard (a form of its own over the host's window), else the host's
// main window. Owned by the host's window while a dialog or a form of its own was up, the window manager raised the
// host's window over that one and the box hid it. except is the window being shown, never its own owner.
QWidget* DialogOwner(const QWidget* except = nullptr);
// Centres a top-level widget on the host's main window (on the screen when there is none): see CentreOver.
void CentreOnHostMainWindow(QWidget* window);
// Centres a top-level widget over another window (on the screen when over is null), frame over frame as the window
// manager draws them; before the window is framed its frame is taken to be as thick as the other's. Until the
// manager has framed it once it is shown, it is centred again as its frame comes to be known.
void CentreOver(QWidget* window, QWidget* over);
// A top-level window of its own: made no larger than the free area of the screen it opens on (the host's
// main window's screen), and placed inside it.
void FitOnScreen(QWidget* window);
