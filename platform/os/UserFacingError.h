#pragma once
// An error a handler may end with, as the handler guard shows it: the guard shows it without knowing
// the layer that raised it (the data layer's error, the silent abort).

#include <QString>

class UserFacingError
{
public:
    virtual ~UserFacingError() = default;
    // The text of the error box; the box shows its user part (up to "!*"), the rest goes behind "详情>>".
    virtual QString ErrorText() const = 0;
    // The text behind "详情>>"; empty for none.
    virtual QString ErrorDetail() const { return {}; }
    // True when the error was shown already: the operation just ends, without a further box.
    virtual bool AlreadyShown() const { return false; }
};
