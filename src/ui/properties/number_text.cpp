#include "ui/properties/number_text.h"

#include <QChar>

namespace vestrand::ui {
namespace {

// The value of one digit in base, or -1 when ch is none.
int DigitValue(QChar ch, int base) {
  const char16_t code = ch.unicode();
  int value = -1;
  if (code >= u'0' && code <= u'9') {
    value = code - u'0';
  } else if (code >= u'a' && code <= u'f') {
    value = code - u'a' + 10;
  } else if (code >= u'A' && code <= u'F') {
    value = code - u'A' + 10;
  }
  return value < base ? value : -1;
}

}  // namespace

std::uint32_t LeadingNumber(QStringView text) {
  qsizetype at = 0;
  const auto atEnd = [&] { return at >= text.size(); };
  while (!atEnd() && text[at] == u' ')
    ++at;
  bool negative = false;
  if (!atEnd() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int base = 10;
  if (!atEnd() && text[at] == u'$') {
    base = 16;
    ++at;
  } else if (text.size() - at >= 2 && text[at] == u'0' &&
             (text[at + 1] == u'x' || text[at + 1] == u'X') &&
             (text.size() - at == 2 || DigitValue(text[at + 2], 16) >= 0)) {
    // "0x" counts as a prefix only before a hexadecimal digit; "0xg" is the number 0.
    base = 16;
    at += 2;
  }
  // Arithmetic modulo 2^32: the value wraps the way a 32-bit field keeps it.
  std::uint32_t value = 0;
  for (; !atEnd(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  return negative ? 0U - value : value;
}

}  // namespace vestrand::ui
