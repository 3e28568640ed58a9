// The program's settings and their storage.
//
// TOptions holds the settings for the run. The desktop program owns one object, loads it once at
// start-up and writes it back only when the user asks for it: writing settings writes to the system
// drive, which may be the very drive whose deleted or lost data the user wants back. The values
// live in QSettings under the organisation "Maroven", application "KELMAR", group "2003" (the
// registry on Windows, an INI file under ~/.config on Linux).
#pragma once

#include <QSettings>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "disk/engine_settings.h"

namespace vestrand::settings {

inline constexpr std::string_view kOrganizationName = "Maroven";
inline constexpr std::string_view kApplicationName = "KELMAR";
inline constexpr std::string_view kSettingsGroupName = "2003";

// The values of the file list's font as they are stored; the desktop program builds its font from
// them. Height is the signed font height: a negative height is the character height in pixels, a
// positive one the cell height. The size in points is not kept: it follows from Height and
// PixelsPerInch, so setting the size changes the height and the height set last wins.
struct TFontValues {
  std::string Name = "Sans Serif";  // UTF-8
  std::uint32_t Color = 0;
  std::int32_t Height = -12;
  std::int32_t PixelsPerInch = 96;

  // -round(Height × 72 / PixelsPerInch), rounded half away from zero; 0 when PixelsPerInch is 0.
  [[nodiscard]] std::int32_t Size() const;
  // Height := -round(points × PixelsPerInch / 72), rounded half away from zero.
  void SetSize(std::int32_t points);

  bool operator==(const TFontValues&) const = default;
};

// The settings of one run. Fields are public: the options dialog edits them, the desktop program
// hands them to the engine. Texts are UTF-8. The Windows 9x switches (UseINT13, UseINT13EXT,
// UseINT25) and EnableWinErrorMsg have no effect on Linux but are kept and stored, so a settings
// file moves between systems unchanged.
class TOptions {
 public:
  // defaultOemCodePage: the OEM code page a first run starts with (see DefaultOemCodePage).
  explicit TOptions(std::uint32_t defaultOemCodePage = 437);

  // The OEM code page that goes with an ANSI code page: 932, 936 and 950 keep their number (their
  // OEM and ANSI code pages are the same), every other ANSI code page gives 437.
  [[nodiscard]] static std::uint32_t DefaultOemCodePage(std::uint32_t ansiCodePage);

  // Reads the settings from the group "2003" of store. A missing group is a first run: nothing
  // changes and there is no error. Otherwise the values are read in their fixed order, each taking
  // effect at once; the first missing or malformed number ends the reading, leaving the settings
  // read so far changed and the rest as they were. Missing texts read as empty (an empty font name
  // keeps the font's name); a missing OemCodePage or KeepModificationTime keeps the
  // current value (settings stored before they existed lack them). Returns the message to
  // show, or nullopt when everything was read. Never creates or writes anything.
  [[nodiscard]] std::optional<std::string> Load(QSettings& store);

  // Writes every stored setting into the group "2003" of store and syncs it to disk. Returns the
  // message to show when the store could not be written, nullopt on success.
  [[nodiscard]] std::optional<std::string> Save(QSettings& store) const;

  bool operator==(const TOptions&) const = default;

  // The values the engine reads while it works.
  [[nodiscard]] disk::EngineSettings EngineValues() const;

  std::uint8_t DebugLevel = 3;  // most detailed debug trace level shown; never stored
  bool UseINT13 = true;
  bool UseINT13EXT = true;
  bool UseINT25 = true;
  bool EnableWinErrorMsg = true;
  bool EnableCache = true;                  // the sector read cache may be used
  TFontValues Font;                         // folder tree and file list
  std::int32_t LostDefaultSize = 4096;      // bytes given to a lost file whose size no entry tells
  std::string DeletedCharAnsi = "_";        // replaces the deletion mark, single-byte mode
  std::string DeletedCharMultibyte = "__";  // the same for double-byte mode
  bool DeletedUseMultiByte = false;         // use DeletedCharMultibyte instead of DeletedCharAnsi
  bool FindLostFiles = true;         // the lost data scan also looks for files no folder refers to
  std::uint32_t OemCodePage;         // decodes short names on FAT volumes
  bool KeepModificationTime = true;  // saved files get the modification time their entries hold
};

// The maker's home page address stored in the program's group (value "HomePage", not part of the
// options dialog); empty when it is not set.
[[nodiscard]] std::string StoredHomePage(QSettings& store);

// The program's own store: QSettings("Maroven", "KELMAR") in the native format of the system, for
// the current user only (no system-wide fallbacks). Opening it creates nothing; only a Save does.
[[nodiscard]] std::unique_ptr<QSettings> OpenSettingsStore();

}  // namespace vestrand::settings
