#pragma once
// --script FILE: one user act per line on a component found by objectName in the modal window open at the
// time, else in the window of its own the module showed last over its page (an entry window a list opened),
// the page the module announced last or the window holding the focus. The acts go in as key and mouse events, so the
// forms' handlers and the prompt service run as they do for a person.
//   type NAME TEXT     focuses NAME and types TEXT (the rest of the line)
//   key NAME KEY       F1..F12, Enter, Space, Esc, Tab, Up, Down, Delete, with Alt+, Ctrl+ or Shift+ before
//                      a key, a digit or a letter; each key goes up where the focus is once it went down
//   click NAME         a left click in the middle of NAME
//   cell GRID ROW FIELD  makes record ROW (1-based) and the column of FIELD current in the grid GRID
//   locate GRID FIELD VALUE  makes current the first record whose FIELD shows VALUE
//   choose COMBO TEXT  picks the item TEXT (the rest of the line) from the combo box COMBO
//   node TREE TEXT     clicks the first node (depth first) of TREE whose text begins with TEXT
//   dblclick NAME      double-clicks NAME; in a grid or tree its current cell
//   menu NAME TEXT     opens the pop-up menu of NAME (its button's menu, the menu a click on the button pops up,
//                      else its context menu, in a grid at its current cell) and picks its first item whose
//                      text begins with TEXT (an item of a submenu through the submenu)
//   wait MS            lets the event loop run for MS milliseconds
// Blank lines and lines starting with # are skipped.

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

struct HostScriptAct
{
    enum class Kind { Type, Key, Click, Cell, Locate, Choose, Node, DoubleClick, Menu, Wait };
    Kind kind = Kind::Click;
    int line = 0; // in the file, 1-based
    QString target;
    QString text; // Type: the text; Locate: the value; Choose, Node and Menu: the item
    QString field; // Cell and Locate
    QKeyCombination key {}; // Key
    int number = 0; // Cell: the row; Wait: milliseconds
};

// The acts of a script; nullopt with "FILE:LINE: reason" in error for a line that is not an act.
std::optional<std::vector<HostScriptAct>> LoadHostScript(const QString& path, QString* error);
std::optional<std::vector<HostScriptAct>> ParseHostScript(const QString& text, const QString& name, QString* error);

// Runs the acts in order and returns when the last has finished (the event loop runs meanwhile, also inside
// modal windows the acts open). page gives the window searched when no modal window is open. False with
// "NAME:LINE: reason" in error at the first act whose target is missing, hidden or disabled; a modal window
// still open when the script ends is closed and also fails the run. transactionOpen, when given, is asked
// after each act that leaves no modal window behind: work the act left open on the module's connection
// fails the run there. log, when given, gets a line "NAME:LINE" as each act begins. lead, when given, runs
// before the first act as an act would (the action the script drives): a modal window it opens before its own
// window (a chooser) takes the first acts, and the window it then shows over its page the next.
bool RunHostScript(const std::vector<HostScriptAct>& acts, const QString& name, const std::function<QWidget*()>& page,
    QString* error, const std::function<bool()>& transactionOpen = {}, const QString& log = {},
    const std::function<void()>& lead = {});
