// Printing results: JSON for scripts, aligned tables for people.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vestrand::cli {

// Prints the value indented; text that is not valid UTF-8 is shown with replacement characters.
// Control characters are escaped as JSON escapes them, so names stay exact.
void PrintJson(const nlohmann::json& value);

// Text from a disk made safe for a terminal: control characters (C0, DEL, C1), which a crafted
// name could use to move the cursor, clear the screen or set the window's title, are shown as
// escapes ("\x1B", "\u009B"); everything else stays as it is.
[[nodiscard]] std::string Printable(std::string_view text);

// A table whose columns are as wide as their widest cell. Columns marked numeric are aligned right.
class Table {
 public:
  struct Column {
    std::string Header;
    bool Numeric = false;
  };
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}
  // Cells are shown Printable.
  void AddRow(std::vector<std::string> cells);
  void Print() const;

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace vestrand::cli
