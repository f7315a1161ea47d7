// A date as the GEDCOM 5.5.1 date grammar writes it, for both exporters.
//
//   DATE_VALUE := DATE | ABT/CAL/EST DATE | BEF/AFT DATE | BET DATE AND DATE
//                 | (phrase)
//   DATE       := [calendar escape] [[day] month] year[ B.C.]
//
// The keyword comes first and each side of a range carries its own
// calendar escape ("BET @#DJULIAN@ 1580 AND @#DJULIAN@ 1590"); the engine's
// own "%GED" text puts one escape in front of everything, which readers
// keep as plain text.
#pragma once

#include <string>

#include "dates/TGDate.h"

namespace genvora {

// Empty for an empty date; the date's own text as a phrase in parentheses
// (each "@" doubled) when the date is not valid or has no form in the
// grammar (a day without a month, a range without its "and"...).
std::string GedcomDate(const TGDate& date);

// The hour and minute of the first side ("14:05"), empty when the date has
// none: the grammar has no time for an event's date.
std::string GedcomDateTime(const TGDate& date);

}  // namespace genvora
