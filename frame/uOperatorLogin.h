#pragma once
// Staff sign-in: the check of a typed password, the site's login modes (password, card with password, card
// only, automatic) with the move of staff from the older stored form to the current encoding, and the
// dispensing checker's password test. The password forms and their keys stay in the database: its sign-in
// routines make and compare them with the owner's rights, and the module's role reads neither.

#include <QString>
#include <optional>

class Query;

// The staff number, or -1 after an error box.
int VerifyOperatorPassword(const QString& userCode, const QString& password);

// How the person reached the sign-in: only a card read lets the card-only mode pass.
enum class LoginRoad { Typed, CardRead };

// The staff number, or -1 ... -6 (see the table of LoginOperator's results in the module's documentation:
// -1 unknown staff in the password mode, -2 unknown system, -3/-6 no staff card, -4/-5 wrong password).
// Runs its statements on query and commits what the sign-in writes (the system's password-format flag, a
// first password in the current form, and the person signed in on the session: for signInDept, the
// workstation's department, or without one as a second person); shows no box but the migration notice.
int LoginOperator(Query* query, const QString& systemCode, const QString& userCode, const QString& caption,
    const QString& password, LoginRoad road = LoginRoad::Typed, std::optional<int> signInDept = std::nullopt);

// The dispensing checker (staff not cancelled, the lowest number with the badge): the staff number, -1 when
// there is none (byCard: none with a staff card in use), -4 when the password is not his (byCard: not the
// card's). Shows nothing.
int CheckCheckerPassword(const QString& badge, const QString& password, bool byCard);
