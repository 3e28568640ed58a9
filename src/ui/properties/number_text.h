// Numbers typed into the dialogs' edit boxes.
//
// An edit box's text is read the way the desktop toolkit's value conversion reads it: leading
// blanks are skipped, an optional sign follows, then decimal digits, or hexadecimal digits after
// "$" or "0x"; reading stops at the first other character and the digits read so far count. So an
// empty or non-numeric text gives 0 and "12abc" gives 12. The value is kept in 32 bits, as the
// fields it goes into are (a negative number or one that is too large wraps around).
#pragma once

#include <QStringView>
#include <cstdint>

namespace vestrand::ui {

[[nodiscard]] std::uint32_t LeadingNumber(QStringView text);

}  // namespace vestrand::ui
