#include "settings/options.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace vestrand::settings {
namespace {

// Value names in the group, in the order they are read and written.
constexpr std::string_view kUseINT13 = "UseINT13";
constexpr std::string_view kUseINT13EXT = "UseINT13EXT";
constexpr std::string_view kUseINT25 = "UseINT25";
constexpr std::string_view kEnableWinErrorMsg = "EnableWinErrorMsg";
constexpr std::string_view kEnableCache = "EnableCache";
constexpr std::string_view kFontName = "FileListFontName";
constexpr std::string_view kFontSize = "FileListFontSize";
constexpr std::string_view kFontColor = "FileListFontColor";
constexpr std::string_view kFontHeight = "FileListFontHeight";
constexpr std::string_view kFontPixelsPerInch = "FileListFontPixelsPerInch";
constexpr std::string_view kLostDefaultSize = "LostDefaultSize";
constexpr std::string_view kDeletedCharAnsi = "DeletedCharAnsi";
constexpr std::string_view kDeletedCharMultibyte = "DeletedCharMultibyte";
constexpr std::string_view kDeletedUseMultiByte = "DeletedUseMultiByte";
constexpr std::string_view kFindLostFiles = "FindLostFiles";
constexpr std::string_view kOemCodePage = "OemCodePage";
constexpr std::string_view kKeepModificationTime = "KeepModificationTime";
constexpr std::string_view kHomePage = "HomePage";

constexpr std::string_view kReadErrorPrefix = "Could not read from registry: ";
constexpr std::string_view kWriteErrorPrefix = "Could not write to registry: ";

// A 32-bit number value may be given signed or unsigned: -12 and 4294967284 are the same bits.
constexpr std::int64_t kLowestDword = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kHighestDword = std::numeric_limits<std::uint32_t>::max();

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

// a × b / c rounded half away from zero, as font heights and point sizes convert into each other.
// The result is kept within ±INT32_MAX so that it can always be negated; c == 0 gives 0.
std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return 0;
  const std::int64_t product = std::int64_t{a} * b;
  const bool negative = (product < 0) != (c < 0);
  const auto magnitude = static_cast<std::uint64_t>(std::llabs(product));
  const auto divisor = static_cast<std::uint64_t>(std::llabs(c));
  // |product| <= 2^62 and divisor <= 2^31, so the doubled sum still fits in 64 bits.
  const std::uint64_t rounded = (2 * magnitude + divisor) / (2 * divisor);
  const auto limited = static_cast<std::int32_t>(
      std::min<std::uint64_t>(rounded, std::numeric_limits<std::int32_t>::max()));
  return negative ? -limited : limited;
}

std::optional<std::uint32_t> DwordInRange(std::int64_t value) {
  if (value < kLowestDword || value > kHighestDword) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// An INI file keeps numbers as text: a whole decimal number with an optional leading '-'.
std::optional<std::uint32_t> DwordOfText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const char* const begin = utf8.constData();
  const char* const end = begin + utf8.size();
  std::int64_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return DwordInRange(value);
}

// A number value as QSettings gives it back: an integer from typed stores (the Windows registry, or
// a store that has not been re-read since it was written) or the text of an INI file.
std::optional<std::uint32_t> DwordOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return DwordInRange(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
      const qulonglong unsignedValue = value.toULongLong();
      if (unsignedValue > static_cast<qulonglong>(kHighestDword)) return std::nullopt;
      return static_cast<std::uint32_t>(unsignedValue);
    }
    case QMetaType::QString:
      return DwordOfText(value.toString());
    default:
      return std::nullopt;
  }
}

// A value that could not be read, with the text that names it. Thrown by TGroupReader and caught in
// TOptions::Load, so the reading code states the order of the values and nothing else.
class TReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads typed values from the current group of a store.
class TGroupReader {
 public:
  explicit TGroupReader(const QSettings& store) : store_(store) {}

  [[nodiscard]] std::uint32_t ReadDword(std::string_view name) const {
    const std::optional<std::uint32_t> value = ReadOptionalDword(name);
    if (!value) throw TReadError("Failed to get data for " + Quoted(name));
    return *value;
  }

  // nullopt when the value is missing; a malformed value still throws.
  [[nodiscard]] std::optional<std::uint32_t> ReadOptionalDword(std::string_view name) const {
    const QVariant value = store_.value(ToQString(name));
    if (!value.isValid()) return std::nullopt;
    const std::optional<std::uint32_t> dword = DwordOf(value);
    if (!dword) throw InvalidType(name);
    return dword;
  }

  [[nodiscard]] std::int32_t ReadInteger(std::string_view name) const {
    return static_cast<std::int32_t>(ReadDword(name));
  }

  // Any non-zero number is true.
  [[nodiscard]] bool ReadBool(std::string_view name) const { return ReadDword(name) != 0; }

  // nullopt when the value is missing; a malformed value still throws.
  [[nodiscard]] std::optional<bool> ReadOptionalBool(std::string_view name) const {
    const std::optional<std::uint32_t> value = ReadOptionalDword(name);
    if (!value) return std::nullopt;
    return *value != 0;
  }

  // A missing text reads as empty.
  [[nodiscard]] std::string ReadText(std::string_view name) const {
    QVariant value = store_.value(ToQString(name));
    if (!value.isValid()) return {};
    if (!value.convert(QMetaType::fromType<QString>())) throw InvalidType(name);
    return value.toString().toStdString();
  }

 private:
  static TReadError InvalidType(std::string_view name) {
    return TReadError("Invalid data type for " + Quoted(name));
  }

  const QSettings& store_;
};

// Writes typed values into the current group of a store: numbers as integers (DWORDs in the
// registry, decimal text in an INI file), booleans as 0 or 1.
class TGroupWriter {
 public:
  explicit TGroupWriter(QSettings& store) : store_(store) {}

  void WriteDword(std::string_view name, std::uint32_t value) { Write(name, QVariant(value)); }
  void WriteInteger(std::string_view name, std::int32_t value) { Write(name, QVariant(value)); }
  void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteText(std::string_view name, const std::string& value) {
    Write(name, QString::fromStdString(value));
  }

 private:
  void Write(std::string_view name, const QVariant& value) {
    store_.setValue(ToQString(name), value);
  }

  QSettings& store_;
};

// Enters a group of a store for the lifetime of the object.
class TGroupScope {
 public:
  TGroupScope(QSettings& store, std::string_view group) : store_(store) {
    store_.beginGroup(ToQString(group));
  }
  ~TGroupScope() { store_.endGroup(); }
  TGroupScope(const TGroupScope&) = delete;
  TGroupScope& operator=(const TGroupScope&) = delete;

 private:
  QSettings& store_;
};

std::string WriteErrorText(const QSettings& store) {
  const std::string file = Quoted(store.fileName().toStdString());
  switch (store.status()) {
    case QSettings::AccessError:
      return "Access denied to " + file;
    case QSettings::FormatError:
      return "Bad format of " + file;
    case QSettings::NoError:
      break;
  }
  return "Failed to write " + file;
}

}  // namespace

std::int32_t TFontValues::Size() const {
  return -MulDivRounded(Height, 72, PixelsPerInch);
}

void TFontValues::SetSize(std::int32_t points) {
  Height = -MulDivRounded(points, PixelsPerInch, 72);
}

TOptions::TOptions(std::uint32_t defaultOemCodePage) : OemCodePage(defaultOemCodePage) {}

std::uint32_t TOptions::DefaultOemCodePage(std::uint32_t ansiCodePage) {
  switch (ansiCodePage) {
    case 932:  // Japanese
    case 936:  // Simplified Chinese
    case 950:  // Traditional Chinese
      return ansiCodePage;
    default:
      return 437;
  }
}

std::optional<std::string> TOptions::Load(QSettings& store) {
  if (!store.childGroups().contains(ToQString(kSettingsGroupName))) return std::nullopt;
  const TGroupScope group(store, kSettingsGroupName);
  const TGroupReader reader(store);
  try {
    UseINT13 = reader.ReadBool(kUseINT13);
    UseINT13EXT = reader.ReadBool(kUseINT13EXT);
    UseINT25 = reader.ReadBool(kUseINT25);
    EnableWinErrorMsg = reader.ReadBool(kEnableWinErrorMsg);
    EnableCache = reader.ReadBool(kEnableCache);
    if (std::string name = reader.ReadText(kFontName); !name.empty()) Font.Name = std::move(name);
    // Each font value takes effect at once: the height read after the size overrides it.
    Font.SetSize(reader.ReadInteger(kFontSize));
    Font.Color = reader.ReadDword(kFontColor);
    Font.Height = reader.ReadInteger(kFontHeight);
    Font.PixelsPerInch = reader.ReadInteger(kFontPixelsPerInch);
    LostDefaultSize = reader.ReadInteger(kLostDefaultSize);
    DeletedCharAnsi = reader.ReadText(kDeletedCharAnsi);
    DeletedCharMultibyte = reader.ReadText(kDeletedCharMultibyte);
    DeletedUseMultiByte = reader.ReadBool(kDeletedUseMultiByte);
    FindLostFiles = reader.ReadBool(kFindLostFiles);
    // Settings saved before these two became settings have no values for them.
    OemCodePage = reader.ReadOptionalDword(kOemCodePage).value_or(OemCodePage);
    KeepModificationTime =
        reader.ReadOptionalBool(kKeepModificationTime).value_or(KeepModificationTime);
  } catch (const TReadError& error) {
    return std::string(kReadErrorPrefix) + error.what();
  }
  return std::nullopt;
}

std::optional<std::string> TOptions::Save(QSettings& store) const {
  {
    const TGroupScope group(store, kSettingsGroupName);
    TGroupWriter writer(store);
    writer.WriteBool(kUseINT13, UseINT13);
    writer.WriteBool(kUseINT13EXT, UseINT13EXT);
    writer.WriteBool(kUseINT25, UseINT25);
    writer.WriteBool(kEnableWinErrorMsg, EnableWinErrorMsg);
    writer.WriteBool(kEnableCache, EnableCache);
    writer.WriteText(kFontName, Font.Name);
    writer.WriteInteger(kFontSize, Font.Size());
    writer.WriteDword(kFontColor, Font.Color);
    writer.WriteInteger(kFontHeight, Font.Height);
    writer.WriteInteger(kFontPixelsPerInch, Font.PixelsPerInch);
    writer.WriteInteger(kLostDefaultSize, LostDefaultSize);
    writer.WriteText(kDeletedCharAnsi, DeletedCharAnsi);
    writer.WriteText(kDeletedCharMultibyte, DeletedCharMultibyte);
    writer.WriteBool(kDeletedUseMultiByte, DeletedUseMultiByte);
    writer.WriteBool(kFindLostFiles, FindLostFiles);
    writer.WriteDword(kOemCodePage, OemCodePage);
    writer.WriteBool(kKeepModificationTime, KeepModificationTime);
  }
  store.sync();
  if (store.status() == QSettings::NoError) return std::nullopt;
  return std::string(kWriteErrorPrefix) + WriteErrorText(store);
}

std::string StoredHomePage(QSettings& store) {
  const TGroupScope group(store, kSettingsGroupName);
  return store.value(ToQString(kHomePage)).toString().trimmed().toStdString();
}

std::unique_ptr<QSettings> OpenSettingsStore() {
  auto store =
      std::make_unique<QSettings>(ToQString(kOrganizationName), ToQString(kApplicationName));
  // The settings are the user's own; a system-wide file must not stand in for missing values.
  store->setFallbacksEnabled(false);
  return store;
}

disk::EngineSettings TOptions::EngineValues() const {
  disk::EngineSettings values;
  values.DeletedCharAnsi = DeletedCharAnsi;
  values.DeletedCharMultibyte = DeletedCharMultibyte;
  values.DeletedUseMultiByte = DeletedUseMultiByte;
  values.LostDefaultSize = LostDefaultSize;
  values.FindLostFiles = FindLostFiles;
  values.OemCodePage = OemCodePage;
  values.KeepModificationTime = KeepModificationTime;
  values.EnableCache = EnableCache;
  return values;
}

}  // namespace vestrand::settings
