#pragma once
// What became of a write the outpatient dispensing windows ask their services for: the window shows the
// message of a refusal or a failure, the service never does.

#include <QString>

struct TDispensingOutcome
{
    enum Kind {
        Done, // written and committed
        Refused, // a procedure or a check refused it in the system's words: nothing kept
        Failed // a database error: nothing kept
    };
    Kind Result = Failed;
    QString Message; // the text to show (a database error's user text)
    QString Detail; // the whole text behind it
    bool Ok() const { return Result == Done; }
};
