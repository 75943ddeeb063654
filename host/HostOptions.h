#pragma once
// Command line of yf-host. Steps (--action, --operate, --pause, --script) run in the order given.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct HostStep
{
    enum class Kind { Action, Operate, Pause, Script };
    Kind kind = Kind::Action;
    QString actionName; // Action
    QString param; // Action: the action parameter; Operate: the parameter text; Script: the file
    QString handle; // Operate: a decimal handle or "last"
    int operation = 0; // Operate
    int seconds = 0; // Pause
};

struct HostOptions
{
    bool offscreen = false;
    bool quit = false;
    QString db; // libpq conninfo; empty: the PG* variables or the private instance
    QString operatorNo; // staff number (YGBH00); empty: the login dialog
    QString deptNo; // department number (BMBH00)
    std::vector<HostStep> steps;
    bool answersGiven = false;
    QString answers; // comma-separated: yes, no, ok, cancel, text:VALUE, identity:BADGE
    QString passwordsFile; // the identity answers' passwords, "BADGE:PASSWORD" a line
    QString promptLog;
    QString commandsLog;
    QString scriptLog; // a line "FILE:LINE" as each act of a script begins
    QString printLog; // the store documents print into it instead of on a printer
    QString screenshot;
    QString windowLog; // every window of the module and page of an action, measured, a line each
    QString textLog; // every text the windows show, a line the first time it shows in a window

    bool Scripted() const { return answersGiven || !promptLog.isEmpty(); }
};

// The options of args (without the program name); nullopt with a message in error for anything else.
std::optional<HostOptions> ParseHostOptions(const QStringList& args, QString* error);
QString HostUsage();
