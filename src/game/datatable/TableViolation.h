#pragma once

#include <string>

namespace game {

// One broken rule of the configuration table: which row kind, row (or -1 for a rule about
// rows that are missing), field and value, and what is wrong.
struct TableViolation {
  std::string rowKind;  // "AreaInfo", "Buff", ...
  int rowIndex = -1;    // position in its row list, file order
  std::string field;
  std::string value;  // as shown to the designer: numbers plain, texts quoted
  std::string rule;

  // "Buff[12].BuffLevel = 3: ..." or, without a row, "Player.Key = \"InitMoney\": ...".
  std::string ToString() const {
    std::string where = rowKind;
    if (rowIndex >= 0) where += "[" + std::to_string(rowIndex) + "]";
    return where + "." + field + " = " + value + ": " + rule;
  }
};

}  // namespace game
