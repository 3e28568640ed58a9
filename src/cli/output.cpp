/*
 * Prints command results to standard output, as indented JSON or as an aligned table. A Table
 * collects its rows first, because Print needs the widest cell of a column before it can write the
 * first line. Widths are counted in terminal columns, not bytes, after control characters have
 * been escaped.
 */
#include "cli/output.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "disk/helpers.h"

namespace vestrand::cli {
namespace {

// East Asian wide and full-width characters take two columns on a terminal.
bool IsWide(char32_t c) {
  // U+303F lies within the second range but takes one column, so it is left out.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Width on a terminal in columns.
std::size_t WidthOf(const std::string& text) {
  // A name of two Chinese characters has six bytes in UTF-8 but takes four columns.
  std::size_t width = 0;
  for (const char32_t c : disk::DecodeUtf8(text))
    width += IsWide(c) ? 2u : 1u;
  return width;
}

std::string Cell(const std::string& text, std::size_t width, bool rightAligned) {
  // The min keeps the unsigned subtraction from wrapping when the text is wider than the cell;
  // such text gets no padding and is not cut.
  const std::string padding(width - std::min(width, WidthOf(text)), ' ');
  return rightAligned ? padding + text : text + padding;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  for (const char32_t c : disk::DecodeUtf8(text)) {
    // A tab becomes the four characters \x09, and a line break \x0A.
    if (c < 0x20 || c == 0x7F) {
      shown += fmt::format("\\x{:02X}", static_cast<unsigned>(c));
    } else if (c >= 0x80 && c <= 0x9F) {
      shown += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
    } else {
      disk::AppendUtf8(shown, c);
    }
  }
  return shown;
}

void Table::AddRow(std::vector<std::string> cells) {
  // Escaped before storing, so that Print measures the text as it will appear.
  for (auto& cell : cells)
    cell = Printable(cell);
  rows_.push_back(std::move(cells));
}

void PrintJson(const nlohmann::json& value) {
  std::cout << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void Table::Print() const {
  std::vector<std::size_t> widths;
  for (const auto& column : columns_)
    widths.push_back(WidthOf(column.Header));
  for (const auto& row : rows_) {
    // Cells beyond the last column are ignored; missing ones are printed blank below.
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], WidthOf(row[i]));
    }
  }
  const auto printRow = [&](const auto& cellOf) {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) line += "  ";
      line += Cell(cellOf(i), widths[i], columns_[i].Numeric);
    }
    // Trailing padding is dropped. In a blank line nothing is found, and npos + 1 is 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    std::cout << line << "\n";
  };
  printRow([&](std::size_t i) { return columns_[i].Header; });
  for (const auto& row : rows_) {
    printRow([&](std::size_t i) { return i < row.size() ? row[i] : std::string(); });
  }
}

}  // namespace vestrand::cli
