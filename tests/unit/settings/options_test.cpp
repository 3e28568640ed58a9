/*
 * Checks how TOptions is loaded from and saved to a QSettings store, how font size and height
 * convert, and which values reach the disk engine. One table, kStoredValues, drives the store
 * tests: SettingsFile turns its entries into INI text, and OptionsAfter turns the same entries
 * into the settings a load should give. The fixture writes that text to a file in a temporary
 * folder, loads it through a fresh store and confirms the file is unchanged. The table must keep
 * the order in which Load reads, because an entry's index tells how many values were taken before
 * a failure.
 */
#include "settings/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::settings {

// Readable failure output for whole-settings comparisons.
void PrintTo(const TOptions& options, std::ostream* out) {
  *out << "{DebugLevel " << int{options.DebugLevel} << ", UseINT13 " << options.UseINT13
       << ", UseINT13EXT " << options.UseINT13EXT << ", UseINT25 " << options.UseINT25
       << ", EnableWinErrorMsg " << options.EnableWinErrorMsg << ", EnableCache "
       << options.EnableCache << ", Font {'" << options.Font.Name << "', Color "
       << options.Font.Color << ", Height " << options.Font.Height << ", PixelsPerInch "
       << options.Font.PixelsPerInch << "}, LostDefaultSize " << options.LostDefaultSize
       << ", DeletedCharAnsi '" << options.DeletedCharAnsi << "', DeletedCharMultibyte '"
       << options.DeletedCharMultibyte << "', DeletedUseMultiByte " << options.DeletedUseMultiByte
       << ", FindLostFiles " << options.FindLostFiles << ", OemCodePage " << options.OemCodePage
       << ", KeepModificationTime " << options.KeepModificationTime << "}";
}

namespace {

using ::testing::Optional;

// Load and Save return nullopt on success and a message on failure, so comparing with this
// constant prints the message when a call fails unexpectedly.
const std::optional<std::string> kNoError;

// One value of a settings file: its name, its text in the file, and what reading it does.
// Every text differs from the initial setting, so a value that was or was not taken shows.
struct TStoredValue {
  std::string_view Name;
  // Goes into the file exactly as written here, without INI quoting or escaping.
  std::string_view Text;
  bool Required;  // a missing value is an error
  // Makes the change that reading Text makes. A plain function pointer, so the lambdas in the
  // table cannot capture anything. A later entry may overwrite what an earlier one set, as the
  // font height does with the height derived from the font size.
  void (*Apply)(TOptions&);
};

// The values in the order they are read.
const std::vector<TStoredValue> kStoredValues = {
    {"UseINT13", "0", true, [](TOptions& o) { o.UseINT13 = false; }},
    {"UseINT13EXT", "0", true, [](TOptions& o) { o.UseINT13EXT = false; }},
    {"UseINT25", "0", true, [](TOptions& o) { o.UseINT25 = false; }},
    {"EnableWinErrorMsg", "0", true, [](TOptions& o) { o.EnableWinErrorMsg = false; }},
    {"EnableCache", "0", true, [](TOptions& o) { o.EnableCache = false; }},
    {"FileListFontName", "DejaVu Sans Mono", false,
     [](TOptions& o) { o.Font.Name = "DejaVu Sans Mono"; }},
    {"FileListFontSize", "15", true, [](TOptions& o) { o.Font.Height = -20; }},  // at 96 pixels
    {"FileListFontColor", "16744448", true, [](TOptions& o) { o.Font.Color = 0xFF8000; }},
    {"FileListFontHeight", "-24", true, [](TOptions& o) { o.Font.Height = -24; }},
    {"FileListFontPixelsPerInch", "120", true, [](TOptions& o) { o.Font.PixelsPerInch = 120; }},
    {"LostDefaultSize", "65536", true, [](TOptions& o) { o.LostDefaultSize = 65536; }},
    {"DeletedCharAnsi", "#", false, [](TOptions& o) { o.DeletedCharAnsi = "#"; }},
    {"DeletedCharMultibyte", "\xEF\xBC\xBF", false,  // U+FF3F FULLWIDTH LOW LINE
     [](TOptions& o) { o.DeletedCharMultibyte = "\xEF\xBC\xBF"; }},
    {"DeletedUseMultiByte", "1", true, [](TOptions& o) { o.DeletedUseMultiByte = true; }},
    {"FindLostFiles", "0", true, [](TOptions& o) { o.FindLostFiles = false; }},
    {"OemCodePage", "936", false, [](TOptions& o) { o.OemCodePage = 936; }},
    {"KeepModificationTime", "0", false, [](TOptions& o) { o.KeepModificationTime = false; }},
};

// The position is also the number of values read before this one. The name must be in the table:
// an unknown name gives kStoredValues.size(), which is past the end for the callers that index or
// erase with it.
std::size_t IndexOf(std::string_view name) {
  const auto found = std::find_if(kStoredValues.begin(), kStoredValues.end(),
                                  [name](const TStoredValue& value) { return value.Name == name; });
  return static_cast<std::size_t>(found - kStoredValues.begin());
}

// The settings after the first `count` stored values were read into new settings.
TOptions OptionsAfter(std::size_t count) {
  // Starts from default-constructed settings, so the result fits only loads into such an object or
  // loads that overwrite whatever differs. A count of 0 gives the plain defaults; count must not
  // exceed the table size. With 7 the font height is -20, from the size entry; with 9 the height
  // entry has replaced it with -24.
  TOptions options;
  for (std::size_t i = 0; i < count; ++i)
    kStoredValues[i].Apply(options);
  return options;
}

TOptions OptionsAfterAll() {
  return OptionsAfter(kStoredValues.size());
}

// A settings file with the given values in the group "2003".
std::string SettingsFile(const std::vector<TStoredValue>& values) {
  // Load looks for its values in this group; a file without it counts as a first run, not as an
  // error.
  std::string text = "[2003]\n";
  for (const TStoredValue& value : values) {
    // The raw text reaches the INI parser, which lets tests provoke its rules: an unquoted comma
    // splits a value into a list, and an empty Text leaves "Name=", a value that is present but
    // empty.
    text.append(value.Name).append("=").append(value.Text).append("\n");
  }
  return text;
}

// Changes a copy, so the shared table stays intact for other tests. The entry keeps only a view of
// the text, which must therefore outlive the returned vector; its Apply still describes the
// original text.
std::vector<TStoredValue> ValuesWithText(std::string_view name, std::string_view text) {
  std::vector<TStoredValue> values = kStoredValues;
  values[IndexOf(name)].Text = text;
  return values;
}

// Removing one entry leaves the others in reading order, so the file has a gap at exactly one
// place.
std::vector<TStoredValue> ValuesWithout(std::string_view name) {
  std::vector<TStoredValue> values = kStoredValues;
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(IndexOf(name)));
  return values;
}

std::string Quoted(std::string_view name) {
  return "'" + std::string(name) + "'";
}

// The tests compare the complete message, so a change of wording in Load has to be made here too.
std::string MissingValueMessage(std::string_view name) {
  return "Could not read from registry: Failed to get data for " + Quoted(name);
}

// Used for a value that is present but cannot be converted, as opposed to one that is absent.
std::string InvalidTypeMessage(std::string_view name) {
  return "Could not read from registry: Invalid data type for " + Quoted(name);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own,
// and QTemporaryDir removes the folder afterwards.
class OptionsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  [[nodiscard]] QString FilePath() const { return folder_.filePath(fileName_); }

  // Writes a new file each time: QSettings keeps parsed files by path, size and time stamp, so
  // rewriting one file within the same moment could hand back the old values.
  void WriteFile(const std::string& text) {
    // The counter is raised before use, so the first file is settings-1.ini. FilePath follows
    // fileName_, so later loads go to the newest file.
    fileName_ = QString("settings-%1.ini").arg(++filesWritten_);
    QFile file(FilePath());
    // A failed ASSERT leaves only this function; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())),
              static_cast<qint64>(text.size()));
  }

  // The file's bytes, nullopt when there is no file.
  [[nodiscard]] std::optional<std::string> FileText() const {
    // Returning nullopt for a missing file keeps it apart from an empty one, so LoadFromFile also
    // notices when loading creates a file.
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
  }

  // Loads through a store of its own on the file and checks that loading left the file alone.
  [[nodiscard]] std::optional<std::string> LoadFromFile(TOptions& options) const {
    const std::optional<std::string> before = FileText();
    std::optional<std::string> error;
    {
      // The inner scope matters: QSettings writes pending changes at the latest in its destructor,
      // so the store has to be gone before the file is compared. Otherwise a value set during
      // loading could go unnoticed.
      QSettings store(FilePath(), QSettings::IniFormat);
      error = options.Load(store);
    }
    EXPECT_EQ(FileText(), before) << "loading changed the settings file";
    return error;
  }

  [[nodiscard]] std::optional<std::string> LoadFromText(const std::string& text,
                                                        TOptions& options) {
    WriteFile(text);
    return LoadFromFile(options);
  }

  QTemporaryDir folder_;
  // Used by tests that never call WriteFile, such as the round trip, where Save creates the file.
  QString fileName_ = "settings.ini";
  int filesWritten_ = 0;
};

TEST_F(OptionsStoreTest, FirstRunKeepsInitialValuesAndWritesNothing) {
  // No file at all, and a file that holds other groups only.
  for (const std::optional<std::string>& file :
       {std::optional<std::string>{}, std::optional<std::string>{"[1999]\nUseINT13=0\n"}}) {
    // The second file would turn UseINT13 off if the group name were ignored.
    SCOPED_TRACE(file.value_or("no file"));
    if (file) WriteFile(*file);
    TOptions options(932);
    EXPECT_EQ(LoadFromFile(options), kNoError);
    EXPECT_EQ(options, TOptions(932));
  }
  // The loop shows that loading changes nothing; the checks from here on pin down the initial
  // values themselves, which the comparison with TOptions(932) cannot do.
  const TOptions initial(932);
  EXPECT_EQ(initial.DebugLevel, 3);
  for (const bool on : {initial.UseINT13, initial.UseINT13EXT, initial.UseINT25,
                        initial.EnableWinErrorMsg, initial.EnableCache, initial.FindLostFiles}) {
    EXPECT_TRUE(on);
  }
  EXPECT_FALSE(initial.DeletedUseMultiByte);
  EXPECT_EQ(initial.LostDefaultSize, 4096);
  EXPECT_EQ(initial.DeletedCharAnsi, "_");
  EXPECT_EQ(initial.DeletedCharMultibyte, "__");
  EXPECT_EQ(initial.Font.Name, "Sans Serif");
  EXPECT_EQ(initial.Font.Size(), 9);
  EXPECT_EQ(initial.OemCodePage, 932U);
  EXPECT_TRUE(initial.KeepModificationTime);
  // The first round wrote no file, so the one from the second round must be the only entry. This
  // also catches a leftover file under another name.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{fileName_});
}

TEST_F(OptionsStoreTest, ReadsEveryValueOfAFullGroup) {
  TOptions options;
  EXPECT_EQ(LoadFromText(SettingsFile(kStoredValues), options), kNoError);
  EXPECT_EQ(options, OptionsAfterAll());
}

TEST_F(OptionsStoreTest, SaveAndLoadRoundTrip) {
  TOptions saved = OptionsAfterAll();
  // Differs from the initial 3 on purpose: if DebugLevel were stored, the loaded settings would
  // show 1.
  saved.DebugLevel = 1;
  TOptions expected = saved;
  expected.DebugLevel = 3;  // not stored
  {
    // Closing this scope flushes the store, so the second load below reads the finished file.
    QSettings store(FilePath(), QSettings::IniFormat);
    ASSERT_EQ(saved.Save(store), kNoError);
    // The writing store gives its values back typed, the way the registry does.
    TOptions fromSameStore;
    EXPECT_EQ(fromSameStore.Load(store), kNoError);
    EXPECT_EQ(fromSameStore, expected);
  }
  TOptions loaded;
  EXPECT_EQ(LoadFromFile(loaded), kNoError);
  EXPECT_EQ(loaded, expected);

  const QSettings written(FilePath(), QSettings::IniFormat);
  EXPECT_FALSE(written.contains("2003/DebugLevel"));
  EXPECT_EQ(written.value("2003/UseINT13").toString(), "0");
  EXPECT_EQ(written.value("2003/DeletedUseMultiByte").toString(), "1");
  EXPECT_EQ(written.value("2003/OemCodePage").toString(), "936");
  EXPECT_EQ(written.value("2003/KeepModificationTime").toString(), "0");
  // The size follows from the height: 24 pixels at 120 pixels per inch are 14.4 points.
  EXPECT_EQ(written.value("2003/FileListFontSize").toString(), "14");
}

TEST_F(OptionsStoreTest, GroupWithTheFirstValuesOnlyTakesThemAndNamesTheFirstMissing) {
  std::vector<TStoredValue> firstValues = kStoredValues;
  // Keeps the seven entries before the colour, so the font size is the last value present.
  firstValues.resize(IndexOf("FileListFontColor"));
  TOptions options;
  EXPECT_THAT(LoadFromText(SettingsFile(firstValues), options),
              Optional(MissingValueMessage("FileListFontColor")));

  // Spelled out by hand instead of taken from OptionsAfter, which gives the table's own partial
  // results an independent check.
  TOptions expected;
  expected.UseINT13 = expected.UseINT13EXT = expected.UseINT25 = false;
  expected.EnableWinErrorMsg = expected.EnableCache = false;
  expected.Font.Name = "DejaVu Sans Mono";
  expected.Font.Height = -20;  // 15 points at 96 pixels per inch
  EXPECT_EQ(options, expected);
}

TEST_F(OptionsStoreTest, MissingNumberStopsTheReadingThere) {
  for (std::size_t index = 0; index < kStoredValues.size(); ++index) {
    const TStoredValue& missing = kStoredValues[index];
    // The entries skipped here may be absent without an error; their handling has tests of their
    // own.
    if (!missing.Required) continue;
    SCOPED_TRACE(missing.Name);
    TOptions options;
    EXPECT_THAT(LoadFromText(SettingsFile(ValuesWithout(missing.Name)), options),
                Optional(MissingValueMessage(missing.Name)));
    // Values after the gap are in the file but must not be taken. Without LostDefaultSize, at
    // index 10, the ten values before it are applied and DeletedCharAnsi keeps its initial "_".
    EXPECT_EQ(options, OptionsAfter(index));
  }
}

TEST_F(OptionsStoreTest, MissingOrEmptyTextReadsAsEmptyAndReadingGoesOn) {
  struct Case {
    std::string_view Name;
    std::optional<std::string_view> Text;  // nullopt: the value is missing
    void (*Expect)(TOptions&);
  };
  const Case cases[] = {
      {"DeletedCharAnsi", std::nullopt, [](TOptions& o) { o.DeletedCharAnsi.clear(); }},
      {"DeletedCharMultibyte", std::nullopt, [](TOptions& o) { o.DeletedCharMultibyte.clear(); }},
      {"DeletedCharAnsi", "", [](TOptions& o) { o.DeletedCharAnsi.clear(); }},
      // An empty font name leaves the font's name as it was.
      {"FileListFontName", std::nullopt, [](TOptions& o) { o.Font.Name = TFontValues{}.Name; }},
      {"FileListFontName", "", [](TOptions& o) { o.Font.Name = TFontValues{}.Name; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.Name) + (test.Text ? " empty" : " missing"));
    const auto values =
        test.Text ? ValuesWithText(test.Name, *test.Text) : ValuesWithout(test.Name);
    TOptions options;
    EXPECT_EQ(LoadFromText(SettingsFile(values), options), kNoError);
    // Starting from the full result proves that the values after the missing or empty text were
    // still read; Expect then corrects the one field concerned.
    TOptions expected = OptionsAfterAll();
    test.Expect(expected);
    EXPECT_EQ(options, expected);
  }
}

TEST_F(OptionsStoreTest, MalformedValueStopsTheReadingThere) {
  struct Case {
    std::string_view Name;
    std::string_view Text;
  };
  // A value that may be absent must still be well formed when present, as the font name, code page
  // and modification-time rows show. The two LostDefaultSize rows lie one step outside the
  // accepted range: 4294967296 is one above the largest unsigned 32-bit number, -2147483649 one
  // below the smallest signed one.
  const Case cases[] = {
      {"UseINT13", "yes"},
      {"EnableCache", ""},
      {"FileListFontName", "Sans, Bold"},  // an unquoted comma makes a list, not a text
      {"FileListFontSize", "9.5"},
      {"FileListFontColor", "0xFF8000"},
      {"FileListFontHeight", "-12px"},
      {"FileListFontPixelsPerInch", "+96"},
      {"LostDefaultSize", "4294967296"},
      {"LostDefaultSize", "-2147483649"},
      {"DeletedUseMultiByte", "1, 0"},
      {"FindLostFiles", "\xD9\xA1"},  // ARABIC-INDIC DIGIT ONE
      {"OemCodePage", "cp437"},
      {"KeepModificationTime", "true"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.Name) + "=" + std::string(test.Text));
    TOptions options;
    EXPECT_THAT(LoadFromText(SettingsFile(ValuesWithText(test.Name, test.Text)), options),
                Optional(InvalidTypeMessage(test.Name)));
    // The rejected value itself leaves no trace: with a FileListFontSize of "9.5", the six values
    // before it are applied and the font height stays at its initial value.
    EXPECT_EQ(options, OptionsAfter(IndexOf(test.Name)));
  }
}

TEST_F(OptionsStoreTest, NumberTextsCoverSignedAndUnsigned32Bits) {
  struct Case {
    std::string_view Text;
    std::int32_t LostDefaultSize;
  };
  // Numbers above the signed maximum keep their 32 bits and are reinterpreted as signed:
  // 4294967284 - 4294967296 = -12. Both spellings of -12 therefore load alike.
  const Case cases[] = {
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"4294967295", -1},
      {"4294967284", -12},
      {"-12", -12},
      {"007", 7},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Text);
    TOptions options;
    EXPECT_EQ(LoadFromText(SettingsFile(ValuesWithText("LostDefaultSize", test.Text)), options),
              kNoError);
    EXPECT_EQ(options.LostDefaultSize, test.LostDefaultSize);
  }
}

TEST_F(OptionsStoreTest, AnyNonZeroNumberReadsAsTrue) {
  const std::string_view booleans[] = {
      "UseINT13",    "UseINT13EXT",         "UseINT25",      "EnableWinErrorMsg",
      "EnableCache", "DeletedUseMultiByte", "FindLostFiles", "KeepModificationTime"};
  const std::pair<std::string_view, bool> cases[] = {
      {"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"4294967295", true}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // All eight switches get the same text in one file. The "0" row moves seven of them away from
    // their initial true, and the other rows move DeletedUseMultiByte away from its initial false.
    std::vector<TStoredValue> values = kStoredValues;
    for (std::string_view name : booleans)
      values[IndexOf(name)].Text = text;
    TOptions options;
    EXPECT_EQ(LoadFromText(SettingsFile(values), options), kNoError);
    for (const bool value :
         {options.UseINT13, options.UseINT13EXT, options.UseINT25, options.EnableWinErrorMsg,
          options.EnableCache, options.DeletedUseMultiByte, options.FindLostFiles,
          options.KeepModificationTime}) {
      EXPECT_EQ(value, expected);
    }
  }
}

TEST_F(OptionsStoreTest, TypedNumbersAreCheckedLikeTexts) {
  // Stores other than INI files (the Windows registry) give numbers back as integers.
  struct Case {
    QVariant Value;
    std::optional<std::int32_t> LostDefaultSize;  // nullopt: invalid
  };
  // The accepted range is the same as for texts, from the signed minimum to the unsigned maximum.
  // A double is refused even when it holds a whole number.
  const Case cases[] = {
      {QVariant(-5), -5},
      {QVariant(qulonglong{4294967295U}), -1},
      {QVariant(qlonglong{-2147483649LL}), std::nullopt},
      {QVariant(qulonglong{4294967296ULL}), std::nullopt},
      {QVariant(1.0), std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Value.toString().toStdString());
    QSettings store(FilePath(), QSettings::IniFormat);
    // Saving first gives Load a complete group, so the value replaced next is the only possible
    // cause of an error.
    ASSERT_EQ(OptionsAfterAll().Save(store), kNoError);
    store.setValue("2003/LostDefaultSize", test.Value);
    TOptions options;
    // Loads from the store object that was just written to, because it still holds the typed
    // value; a trip through INI text would test the text path again.
    const std::optional<std::string> error = options.Load(store);
    if (test.LostDefaultSize) {
      EXPECT_EQ(error, kNoError);
      EXPECT_EQ(options.LostDefaultSize, *test.LostDefaultSize);
    } else {
      EXPECT_THAT(error, Optional(InvalidTypeMessage("LostDefaultSize")));
    }
  }
}

TEST_F(OptionsStoreTest, FontHeightReadAfterTheSizeWins) {
  // 30 points at 96 pixels per inch would be a height of -40. The stored -16 must replace it, and
  // 16 * 72 / 96 gives the 12 points expected below.
  std::vector<TStoredValue> values = ValuesWithText("FileListFontSize", "30");
  values[IndexOf("FileListFontHeight")].Text = "-16";
  values[IndexOf("FileListFontPixelsPerInch")].Text = "96";
  TOptions options;
  EXPECT_EQ(LoadFromText(SettingsFile(values), options), kNoError);
  EXPECT_EQ(options.Font.Height, -16);
  EXPECT_EQ(options.Font.Size(), 12);
}

TEST_F(OptionsStoreTest, SettingsStoredBeforeTheNewerValuesKeepTheCurrentOnes) {
  // Files written before the code page and the modification-time switch were settings.
  struct Case {
    std::string_view Missing;
    void (*Keep)(TOptions&);
  };
  const Case cases[] = {
      {"OemCodePage", [](TOptions& o) { o.OemCodePage = 950; }},
      {"KeepModificationTime", [](TOptions& o) { o.KeepModificationTime = true; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Missing);
    // 950 differs from the 936 in the table, so a kept code page can be told from one that was
    // read. In the second case the file does hold the code page, and 936 replaces 950.
    TOptions options(950);
    EXPECT_EQ(LoadFromText(SettingsFile(ValuesWithout(test.Missing)), options), kNoError);
    TOptions expected = OptionsAfterAll();
    test.Keep(expected);
    EXPECT_EQ(options, expected);
  }
  // A current value that is not the initial one is kept as well.
  TOptions switchedOff;
  // Resetting an absent value to its default would turn this back to true.
  switchedOff.KeepModificationTime = false;
  EXPECT_EQ(LoadFromText(SettingsFile(ValuesWithout("KeepModificationTime")), switchedOff),
            kNoError);
  EXPECT_FALSE(switchedOff.KeepModificationTime);
}

TEST_F(OptionsStoreTest, SaveReportsAStoreThatCannotBeWritten) {
  // A plain file where the settings folder belongs stops every user, root included.
  QFile blocker(folder_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The path runs through a regular file, so the settings file can be neither opened nor created
  // there.
  const QString path = folder_.filePath("blocker/settings.ini");
  QSettings store(path, QSettings::IniFormat);
  EXPECT_THAT(TOptions().Save(store), Optional("Could not write to registry: Access denied to '" +
                                               path.toStdString() + "'"));
}

TEST(OptionsProgramStoreTest, LivesInTheUsersConfigFolderAndIsCreatedOnlyBySave) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  // setPath is process-wide and affects only QSettings objects created afterwards, so it has to
  // come before the first OpenSettingsStore call. It keeps the test away from the real user's
  // configuration.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
  const QDir configFolder(config.path());
  const auto entries = [&configFolder] {
    return configFolder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  };

  // A file for the whole organisation does not stand in for the program's own.
  QFile organisationFile(configFolder.filePath("Maroven.conf"));
  ASSERT_TRUE(organisationFile.open(QIODevice::WriteOnly));
  organisationFile.write("[2003]\nUseINT13=0\n");
  organisationFile.close();

  TOptions firstRun;
  EXPECT_EQ(firstRun.Load(*OpenSettingsStore()), kNoError);
  EXPECT_EQ(firstRun, TOptions());
  EXPECT_EQ(entries(), QStringList{"Maroven.conf"}) << "loading created files";

  const TOptions saved = OptionsAfterAll();
  ASSERT_EQ(saved.Save(*OpenSettingsStore()), kNoError);
  EXPECT_TRUE(QFile::exists(configFolder.filePath("Maroven/KELMAR.conf")));
  TOptions loaded;
  EXPECT_EQ(loaded.Load(*OpenSettingsStore()), kNoError);
  // DebugLevel still has its default in the saved settings, so the whole objects can be compared
  // although that field is not stored.
  EXPECT_EQ(loaded, saved);
}

TEST(FontValuesTest, SizeAndHeightConvertWithRounding) {
  struct Case {
    std::int32_t Height;
    std::int32_t PixelsPerInch;
    std::int32_t Size;
  };
  // The size is -Height * 72 / PixelsPerInch, rounded: 13 * 72 / 96 = 9.75 becomes 10, and 1 * 72
  // / 144 = 0.5 becomes 1. In the last row the result is 72 times 2147483648, far beyond 32 bits,
  // and is held at the largest value.
  const Case cases[] = {
      {-12, 96, 9},
      {-13, 96, 10},
      {-16, 120, 10},  // 9.6 rounds up
      {-1, 144, 1},    // half rounds away from zero
      {16, 96, -12},   // a cell height gives a negative size
      {-12, 0, 0},     // no pixels per inch: no division
      {std::numeric_limits<std::int32_t>::min(), 1, std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.Height << " at " << test.PixelsPerInch);
    TFontValues font;
    font.Height = test.Height;
    font.PixelsPerInch = test.PixelsPerInch;
    EXPECT_EQ(font.Size(), test.Size);
  }
}

TEST(FontValuesTest, SettingTheSizeSetsTheHeight) {
  struct Case {
    std::int32_t Size;
    std::int32_t PixelsPerInch;
    std::int32_t Height;
  };
  // The reverse formula, Height = -Size * PixelsPerInch / 72: 10 * 96 / 72 = 13.3 becomes -13. A
  // positive size gives a negative height. Zero pixels per inch gives height 0.
  const Case cases[] = {
      {9, 96, -12}, {10, 96, -13}, {10, 120, -17},  // 13.3 and 16.7 pixels
      {1, 36, -1},                                  // half a pixel rounds away from zero
      {-8, 96, 11},                                 // 10.7 pixels
      {12, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.Size << " at " << test.PixelsPerInch);
    TFontValues font;
    // Has to be set before SetSize, which computes the height from the resolution in force at that
    // moment.
    font.PixelsPerInch = test.PixelsPerInch;
    font.SetSize(test.Size);
    EXPECT_EQ(font.Height, test.Height);
    EXPECT_EQ(font.PixelsPerInch, test.PixelsPerInch);
  }
}

TEST(OptionsTest, EngineValuesCarryWhatTheEngineReads) {
  // The two sets differ in every one of these, so a value mapped from the wrong field shows.
  for (const TOptions& options : {TOptions(), OptionsAfterAll()}) {
    // Checking both sets also exposes a field that EngineValues fills with a constant, since a
    // fixed value could match one set but not the other.
    const disk::EngineSettings values = options.EngineValues();
    EXPECT_EQ(values.DeletedCharAnsi, options.DeletedCharAnsi);
    EXPECT_EQ(values.DeletedCharMultibyte, options.DeletedCharMultibyte);
    EXPECT_EQ(values.DeletedUseMultiByte, options.DeletedUseMultiByte);
    EXPECT_EQ(values.LostDefaultSize, options.LostDefaultSize);
    EXPECT_EQ(values.FindLostFiles, options.FindLostFiles);
    EXPECT_EQ(values.OemCodePage, options.OemCodePage);
    EXPECT_EQ(values.KeepModificationTime, options.KeepModificationTime);
    EXPECT_EQ(values.EnableCache, options.EnableCache);
  }
}

TEST(OptionsTest, DefaultOemCodePageFollowsTheAnsiCodePage) {
  // Three of these code pages, 932, 936 and 950, serve as their own OEM code page. The other
  // inputs give 437, including 949 and 0.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {932, 932}, {936, 936}, {950, 950}, {1252, 437}, {949, 437}, {437, 437}, {0, 437}};
  for (const auto& [ansi, oem] : cases) {
    EXPECT_EQ(TOptions::DefaultOemCodePage(ansi), oem) << "ANSI code page " << ansi;
  }
}

}  // namespace
}  // namespace vestrand::settings
