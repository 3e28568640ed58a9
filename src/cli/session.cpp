/*
 * Loads the saved settings, registers disk images, scans for devices and fills the drive list that
 * commands pick from by number. The read layers are built on prompts_ and the device list on those
 * layers. OpenDrives fills the list UsableDrive looks in, so it goes first. Errors are printed
 * here, leaving callers a bool, or a null pointer with an exit status.
 */
#include "cli/session.h"

#include <iostream>

#include "platform/system_locale.h"
#include "settings/options.h"

namespace vestrand::cli {

void PrintError(const std::string& message) { std::cerr << "vestrand-cli: " << message << "\n"; }

Session::Session(const GlobalOptions& options)
    : prompts_(options.ReadErrors), layers_(prompts_), devices_(layers_), drives_(context_) {
  LoadSettings(options);
}

void Session::LoadSettings(const GlobalOptions& options) {
  // The desktop program's saved settings, read only; a first run simply has none.
  settings::TOptions saved(settings::TOptions::DefaultOemCodePage(platform::AnsiCodePage()));
  if (const auto error = saved.Load(*settings::OpenSettingsStore())) PrintError(*error);
  settings_ = saved.EngineValues();
  // Comes after the saved values are copied, so a code page given in options wins.
  if (options.CodePage) settings_.OemCodePage = *options.CodePage;
}

bool Session::ScanDevices(const std::vector<std::string>& images, bool includeSystemDevices) {
  // Starting from an empty list keeps a second scan from carrying over the first one's images.
  layers_.Images().SetEntries({});
  for (const auto& image : images) (void)layers_.Images().AddEntry(image);

  disk::ScanOptions options;
  options.IncludeSystemDevices = includeSystemDevices;
  const disk::ScanReport report = devices_.Scan(options);
  // One unreadable image fails the whole scan, and only the first problem is printed.
  if (!report.ImageProblems.empty()) {
    const auto& problem = report.ImageProblems.front();
    PrintError("cannot read '" + problem.Path + "': " + problem.Error.Message());
    return false;
  }
  if (const auto message = report.PermissionMessage()) PrintError(*message);
  return true;
}

bool Session::OpenDrives(const std::vector<std::string>& images) {
  drives_.Clear();
  if (!ScanDevices(images, false)) return false;
  for (std::size_t i = 0; i < devices_.Count(); ++i) drives_.AddDrivesOfDevice(devices_.Items(i));
  return true;
}

// Numbers count from 1: with two drives, 2 gives Items(1), while 0 and 3 give null and
// kExitBadInput.
fat::TFATdrive* Session::UsableDrive(std::size_t number, int& failure) {
  if (number == 0 || number > drives_.Count()) {
    PrintError(drives_.Count() == 0
                   ? "no FAT drive found"
                   : "there is no drive " + std::to_string(number) + " (drives 1 to " +
                         std::to_string(drives_.Count()) + ")");
    failure = kExitBadInput;
    return nullptr;
  }
  fat::TFATdrive& drive = drives_.Items(number - 1);
  const std::string which = "drive " + std::to_string(number);
  // Covers both checks below; kExitOk is set only once they pass.
  failure = kExitFailure;
  if (drive.RootDir == nullptr) {
    PrintError(which + ": its boot sector cannot be read");
    return nullptr;
  }
  if (drive.FATType == fat::FatType::Unknown) {
    PrintError(which + ": its boot sector does not describe a FAT volume");
    return nullptr;
  }
  failure = kExitOk;
  return &drive;
}

}  // namespace vestrand::cli
