#pragma once
// How the store's services and windows read a failed step: the error's own text and detail.

#include "UserFacingError.h"

#include <QString>

#include <exception>

// The error's own text; a plain exception's what().
inline QString ErrorTextOf(const std::exception& e)
{
    const auto* shown = dynamic_cast<const UserFacingError*>(&e);
    return shown ? shown->ErrorText() : QString::fromUtf8(e.what());
}

// The failed outcome of a document kind's step (its Result, Number, Message and Detail).
template <typename Outcome> Outcome FailedOutcome(const std::exception& e, const QString& number = {})
{
    Outcome out;
    out.Result = Outcome::Failed;
    out.Number = number;
    out.Message = ErrorTextOf(e);
    if (const auto* shown = dynamic_cast<const UserFacingError*>(&e))
        out.Detail = shown->ErrorDetail();
    return out;
}
