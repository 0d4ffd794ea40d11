/*
 * Maps a recorded key code to its label character through a static table built on the first call;
 * a code missing from the table gives none.
 */
#include "app/settings/KeyCodeCharacters.h"

#include <QHash>

namespace zq {

std::optional<QString> KeyCodeCharacters::character(uint32_t keyCode) {
  // The table has 48 entries, with letters as capitals. For example, character(12) gives "Q",
  // while character(10) finds no entry and gives nullopt.
  static const QHash<uint32_t, QString> table = {
      {0, "A"},   {1, "S"},  {2, "D"},  {3, "F"},  {4, "H"},  {5, "G"},  {6, "Z"},  {7, "X"},  {8, "C"},  {9, "V"},
      {11, "B"},  {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"},
      {21, "4"},  {22, "6"}, {23, "5"}, {24, "="}, {25, "9"}, {26, "7"}, {27, "-"}, {28, "8"}, {29, "0"}, {30, "]"},
      {31, "O"},  {32, "U"}, {33, "["}, {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"}, {41, ";"},
      {42, "\\"}, {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."}, {49, " "}, {50, "`"},
  };
  const auto found = table.constFind(keyCode);
  if (found == table.constEnd()) return std::nullopt;
  return *found;
}

}  // namespace zq
