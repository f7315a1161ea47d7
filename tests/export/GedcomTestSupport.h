// What the GEDCOM export's tests share: a file's lines, a record's block of
// lines, and an event added the way the engine adds one.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/TGDatabase.h"
#include "records/TGEvenement.h"

namespace genvora::testing {

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line `head` and those after it while they are deeper.
inline std::string Block(const std::vector<std::string>& lines, const std::string& head) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != head) continue;
    std::string out = lines[i];
    for (std::size_t k = i + 1; k < lines.size() && lines[k][0] > head[0]; ++k) out += "\n" + lines[k];
    return out;
  }
  return "(no line " + head + ")";
}

// Through the events table, so that its owner's index lists it; `more`
// sets the rest of the event before it is stored.
inline CodeID AddEvent(TGDatabase& db, CodeID owner, TV5EventList type, const char* date, CodeID place = 0,
                       const std::function<void(TGEvenement&)>& more = {}) {
  TGEvenement ev;
  const CodeID code = db.GetNextID();
  ev.SetCodeID(code);
  ev.SetProprietaire(owner);
  ev.SetType(type);
  ev.GetDate()->SetText(date);
  ev.SetDicoLieu(place);
  if (more) more(ev);
  const std::string bytes = ev.EncodeToString();
  db.Tables().evenements->EcritEvenement({owner, ev.GetDate()->GetDateTriApp(false), static_cast<std::uint8_t>(type), code},
                                         bytes.data(), static_cast<unsigned>(bytes.size()));
  return code;
}

}  // namespace genvora::testing
