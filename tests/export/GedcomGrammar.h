// A checker of the GEDCOM 5.5.1 lineage-linked grammar, for the tests of the
// GEDCOM export. It knows the grammar, not our writer: line syntax, which tag
// may stand under which, the form of each value (pointers, dates, ages, the
// enumerated words, "@" written "@@" but in an escape), where a value may
// continue on CONT and CONC lines, the lines a structure needs and the
// records the pointers name.
//
// What lies below a user tag (one beginning with "_") is not checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace genvora::testing {

struct GrammarFault {
  std::size_t line;  // 1-based; 0 for an empty file
  std::string text;  // "line 12: ADDR may not stand under INDI: 1 ADDR 5 rue ..."
};

// Checks a whole GEDCOM file given as its lines (no line terminators); the
// faults come in line order.
std::vector<GrammarFault> CheckGedcom551(const std::vector<std::string>& lines);

// Checks one DATE value against the 5.5.1 date grammar; empty when valid,
// else the reason.
std::string CheckGedcomDate(std::string_view value);

}  // namespace genvora::testing
