// The diagnostic trace: texts with a level (1 important, 2 less important, 3 detailed) written one
// per line into a sink that users never see. The FAT volume dumps the boot sectors it reads into
// it, the lost drive finder writes its findings there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::disk {

// Where trace lines go. A line is UTF-8 text.
class DebugSink {
 public:
  virtual ~DebugSink() = default;
  virtual void AddLine(std::string line) = 0;
};

// A sink that keeps every line, in the order written, for the whole run.
class DebugLog final : public DebugSink {
 public:
  using TimeTextSource = std::function<std::string()>;

  // timeText gives the current time as text for TimeStamp; tests pass a fixed one. An empty
  // function falls back to the real clock.
  explicit DebugLog(TimeTextSource timeText = LocalTimeText);

  // When true, each line is stored as the time text, " - " and the text; otherwise the text alone.
  bool TimeStamp = false;

  void AddLine(std::string line) override;
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }

  // The current local time in the locale's time format (strftime "%X").
  [[nodiscard]] static std::string LocalTimeText();

 private:
  TimeTextSource timeText_;
  std::vector<std::string> lines_;
};

// Writes texts and hex dumps to a sink, keeping those whose level is within DebugLevel. The sink is
// not owned and must outlive the trace.
class DebugTrace {
 public:
  explicit DebugTrace(DebugSink& sink) : sink_(sink) {}

  // The most detailed level written: 3 writes everything, 1 only the important texts.
  std::uint8_t DebugLevel = 3;

  // Appends text as one line when DebugLevel >= level.
  void DebugOut(std::string_view text, std::uint8_t level);

  // Writes data at level 3: a "Hexdump: " header, one line per 16 bytes, and an empty line. A line
  // reads "0010h :  4B 45 ...  :  KE...\n": the offset, the 16 bytes in hexadecimal, and the same
  // bytes as text, where values up to 10 show as "." and 128 to 255 as their Latin-1 characters.
  // Empty data still gives one line; a last partial line is filled with 00 bytes.
  void HexDump(std::span<const std::byte> data);

 private:
  DebugSink& sink_;
};

}  // namespace vestrand::disk
