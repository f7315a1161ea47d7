// What the GEDCOM export's tests share: a file's lines, a record's block of
// lines, and an event added the way the engine adds one.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/TGDatabase.h"
#include "records/TGEvenement.h"
#include "records/TGIndividu.h"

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

// A person of the surname `surname` (0: none) and the parents given.
inline CodeID AddPerson(TGDatabase& db, const char* given, bool female, CodeID surname, CodeID father, CodeID mother) {
  TGIndividu i;
  i.SetCodeID(db.GetNextID());
  i.SetChar(5, given);
  i.SetFeminin(female);
  i.SetMasculin(!female);
  i.SetCodeNom(surname);
  i.SetCodePere(father);
  i.SetCodeMere(mother);
  db.Tables().individus->EcritData(&i);
  return i.GetCodeID();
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
