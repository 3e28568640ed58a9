// image: copies a disk (or an image) into an image file, reading past unreadable sectors, with a
// map of what could not be read that GNU ddrescue can read and go on with, and the other way round.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/global_options.h"
#include "cli/opened_disks.h"
#include "disk/disk_imaging.h"
#include "disk/helpers.h"
#include "version.h"

namespace vestrand::cli {
namespace {

// The command line's values as parsed; Run copies them into the ImagingRequest.
struct ImageArguments {
  std::string Source;
  std::string Output;
  std::string Map;  // empty: the image's name with ".map" added
  std::uint32_t Retries = 0;
  bool Replace = false;
};

// Ctrl-C stops the copy between two reads, so the map says exactly where to go on.
volatile std::sig_atomic_t interrupted = 0;
// A signal handler may do very little, so it just sets the flag; the copy is cancelled later, from
// ProcessMessages in Run.
extern "C" void OnInterrupt(int) {
  interrupted = 1;
}

// Holds the Ctrl-C handler for as long as the object lives and then puts the earlier one back. It
// cannot be copied, since a second copy would restore the handler twice.
class InterruptHandler {
 public:
  InterruptHandler() {
    // Cleared before the handler is installed, so a Ctrl-C from an earlier copy does not stop this
    // one.
    interrupted = 0;
    previous_ = std::signal(SIGINT, OnInterrupt);
  }
  ~InterruptHandler() { std::signal(SIGINT, previous_); }
  InterruptHandler(const InterruptHandler&) = delete;
  InterruptHandler& operator=(const InterruptHandler&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

// The copy's progress on one line of standard error, redrawn in place: the bar, the amounts
// copied and unreadable with the pass and rate, and the time left; nothing when standard error
// is not a terminal.
class ImagingTerminalView final : public disk::ProgressView {
 public:
  ImagingTerminalView() : terminal_(isatty(STDERR_FILENO) != 0) {}
  // Wipes a line still standing when the view goes away; does nothing if none is drawn.
  ~ImagingTerminalView() override { Clear(); }
  ImagingTerminalView(const ImagingTerminalView&) = delete;
  ImagingTerminalView& operator=(const ImagingTerminalView&) = delete;

  void ShowTexts(const std::string&, const std::string&, const std::string& copied,
                 const std::string& unreadable, const std::string& pass) override {
    text_ = copied + "; " + unreadable + "; " + pass;
    Draw();
  }
  void ShowBar(bool, int percent) override {
    percent_ = percent;
    Draw();
  }
  void ShowTimeLeft(const std::string& text) override {
    timeLeft_ = text;
    Draw();
  }
  // Showing draws nothing by itself: texts and percentages that came while hidden are kept, and
  // the next update draws them.
  void SetVisible(bool visible) override {
    visible_ = visible;
    if (!visible) Clear();
  }

 private:
  void Draw() {
    if (!terminal_ || !visible_) return;
    std::string line = std::to_string(percent_) + "%  " + text_;
    if (!timeLeft_.empty()) line += "; " + timeLeft_;
    // The width is counted in decoded characters, not bytes, as a letter of two bytes in UTF-8
    // fills one column.
    const std::size_t width = disk::DecodeUtf8(line).size();
    // The carriage return goes back to the start of the line, and blanks cover what is left of a
    // longer one: after 40 characters, a line of 33 is followed by 7 blanks.
    std::cerr << "\r" << line << std::string(drawn_ > width ? drawn_ - width : 0, ' ')
              << std::flush;
    drawn_ = width;
  }
  void Clear() {
    // drawn_ is 0 when nothing stands on the line, so a second call writes nothing.
    if (!terminal_ || drawn_ == 0) return;
    std::cerr << "\r" << std::string(drawn_, ' ') << "\r" << std::flush;
    drawn_ = 0;
  }

  bool terminal_;
  bool visible_ = false;
  int percent_ = 0;
  std::string text_;
  std::string timeLeft_;
  std::size_t drawn_ = 0;
};

int ExitStatusOf(const disk::ImagingResult& result) {
  using disk::ImagingOutcome;
  switch (result.Outcome) {
    case ImagingOutcome::Finished:
      // A copy that ran to its end still counts as a failure when some bytes could not be read or
      // remain to be copied, so a script can tell a complete image from one with gaps.
      return result.UnreadableBytes == 0 && result.RemainingBytes == 0 ? kExitOk : kExitFailure;
    // These outcomes come from the paths or the map given, so they share the status for bad input;
    // those further down, a cancelled copy among them, end as plain failures.
    case ImagingOutcome::OutputOnSource:
    case ImagingOutcome::OutputExists:
    case ImagingOutcome::OutputMissing:
    case ImagingOutcome::BadMap:
      return kExitBadInput;
    case ImagingOutcome::CannotReadSource:
    case ImagingOutcome::Cancelled:
    case ImagingOutcome::NotEnoughSpace:
    case ImagingOutcome::CannotWrite:
      break;
  }
  return kExitFailure;
}

int Run(const ImageArguments& arguments, const GlobalOptions& global) {
  disk::ImagingRequest request;
  request.Source = arguments.Source;
  request.Output = arguments.Output;
  request.Map = arguments.Map.empty() ? arguments.Output + ".map" : arguments.Map;
  // 0 stands for no sector size given.
  request.SectorSize = global.ImageSectorSize.value_or(0);
  request.RetryPasses = arguments.Retries;
  request.ReplaceOutput = arguments.Replace;
  request.ProgramName = std::string("Vestrand version ") + kVersion;

  // Declared before progress, which is built on it, so that it is destroyed after it.
  ImagingTerminalView view;
  disk::TStatusDialog progress(view, platform::SteadyClock::Instance());
  const InterruptHandler interruptHandler;
  // This is where Ctrl-C takes effect: the flag is looked at each time the dialog calls this
  // during the copy, and Cancel then ends it with a result, so the summary is still printed.
  progress.ProcessMessages = [&progress] {
    if (interrupted != 0) progress.Cancel();
  };
  const disk::SourceOpener opener = disk::OpenReadOnlySource;
  disk::ImagingEnvironment environment{opener, progress, platform::SteadyClock::Instance(), {}, {}};
  progress.Show();
  const disk::ImagingResult result = disk::ImageDisk(request, environment);
  // Taken down before the summary is printed, so the two do not end up on one terminal line.
  progress.Hide();

  if (result.Outcome == disk::ImagingOutcome::Finished) {
    std::cout << disk::ImagingSummary(result, request) << "\n";
  } else {
    PrintError(disk::ImagingSummary(result, request));
  }
  return ExitStatusOf(result);
}

}  // namespace

void AddImageCommand(CLI::App& app, const GlobalOptions& global, int& exitCode) {
  auto arguments = std::make_shared<ImageArguments>();
  CLI::App* command = AddCommand(
      app, "image",
      "Copy a disk into an image file, reading past sectors that cannot be read (zeros in the "
      "image) and keeping a map of them; run it again to go on where it stopped");
  command->add_option("SOURCE", arguments->Source, "Disk, partition or image file to copy")
      ->required();
  command->add_option("OUT", arguments->Output, "Image file to write (not on the source disk)")
      ->required();
  command->add_option("--map", arguments->Map,
                      "Map of what was copied and what could not be read, in GNU ddrescue's "
                      "mapfile format (default: OUT.map); an existing map is gone on from");
  // The parser refuses a number outside 0 to 100 before Run starts, so Run passes it on unchecked.
  command
      ->add_option("--retries", arguments->Retries,
                   "Read unreadable sectors again this many more times (default 0)")
      ->check(CLI::Range(0, 100));
  command->add_flag("--replace", arguments->Replace,
                    "Replace an image OUT that has no map to go on from");
  // The callback shares ownership of the arguments, which the parser fills after this function has
  // returned.
  command->callback([arguments, &global, &exitCode] { exitCode = Run(*arguments, global); });
}

}  // namespace vestrand::cli
