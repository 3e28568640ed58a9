/*
 * Opens what the commands work on and reports in one place why it cannot be used. The constructor
 * joins prompts, saved settings and engine; ScanDevices then fills the engine's device and drive
 * lists, and UsableDrive picks a drive from them by number. OpenDrive runs these steps in order,
 * with an optional step between, and turns a failure into a printed message, a null pointer and an
 * exit status.
 */
#include "cli/opened_disks.h"

#include <iostream>

#include "cli/output.h"
#include "fat/device_scan.h"
#include "platform/system_locale.h"
#include "settings/options.h"

namespace vestrand::cli {

// Printable also escapes line breaks, so a message with an odd file name stays on one line.
void PrintError(const std::string& message) {
  std::cerr << "vestrand-cli: " << Printable(message) << "\n";
}

// The engine is given prompts_ and log_, so these must stay declared before it in the class:
// members are constructed in that order, whatever the order here.
OpenedDisks::OpenedDisks(const GlobalOptions& options, ReplacePolicy replace)
    : prompts_(options.ReadErrorsOrDefault(), replace),
      engine_({.Prompts = prompts_,
               .Debug = log_,
               .Wording = disk::Wording::English,
               .Settings = LoadSettings(options)}),
      imageSectorSize_(options.ImageSectorSize) {
  prompts_.SetProgressLine(&progressView_);
  progress_.TextWording = disk::Wording::English;
}

// Called while the members are still being constructed, so it is static and uses nothing of the
// object.
disk::EngineSettings OpenedDisks::LoadSettings(const GlobalOptions& options) {
  // The desktop program's saved settings, read only; a first run simply has none.
  settings::TOptions saved(settings::TOptions::DefaultOemCodePage(platform::AnsiCodePage()));
  // A failed load is reported but does not stop the tool; it goes on with the values the options
  // object holds.
  if (const auto error = saved.Load(*settings::OpenSettingsStore())) PrintError(*error);
  disk::EngineSettings values = saved.EngineValues();
  // Applied last, so that the command line wins over the saved code page.
  if (options.CodePage) values.OemCodePage = *options.CodePage;
  return values;
}

bool OpenedDisks::ScanDevices(const std::vector<std::string>& images, bool includeSystemDevices,
                              bool withDrives) {
  // Entries of an earlier call are dropped first, so a scan covers the images given to this call.
  engine_.Layers().Images().SetEntries({});
  // The result of adding is ignored here; the problems in the scan report decide below whether the
  // call fails.
  for (const auto& image : images)
    (void)engine_.Layers().Images().AddEntry(image);

  disk::ScanOptions options;
  options.IncludeSystemDevices = includeSystemDevices;
  options.ImageSectorSize = imageSectorSize_;
  options.Language = platform::InterfaceLanguageOf(platform::AnsiCodePage());
  disk::ScanReport report;
  if (withDrives) {
    fat::ScanDevices(Devices(), Drives(), progress_, options, &report);
  } else {
    // Without new drives the list is emptied, so that none from an earlier scan remain beside the
    // new devices.
    Drives().Clear();
    report = Devices().Scan(options);
  }
  if (!report.ImageProblems.empty()) {
    const auto& problem = report.ImageProblems.front();
    PrintError(disk::ProblemText(problem));
    return false;
  }
  if (const auto message = report.PermissionMessage()) PrintError(*message);
  return true;
}

disk::TCustomDrive* OpenedDisks::OpenDrive(const std::string& image, std::size_t number,
                                           int& failure,
                                           const std::function<bool()>& afterOpening) {
  // An empty afterOpening is skipped. If either step fails, the drive number is not looked at.
  if (!OpenDrives({image}) || (afterOpening && !afterOpening())) {
    failure = kExitBadInput;
    return nullptr;
  }
  return UsableDrive(number, failure);
}

disk::TCustomDrive* OpenedDisks::UsableDrive(std::size_t number, int& failure) {
  // Zero has to be refused before the subtraction below, where it would wrap to a huge index.
  if (number == 0 || number > Drives().Count()) {
    PrintError(Drives().Count() == 0
                   ? "no FAT drive found"
                   : "there is no drive " + std::to_string(number) + " (drives 1 to " +
                         std::to_string(Drives().Count()) + ")");
    failure = kExitBadInput;
    return nullptr;
  }
  disk::TCustomDrive& drive = Drives().Items(number - 1);
  const fat::TFATdrive* fatDrive = Drives().FatDrive(number - 1);
  const std::string which = "drive " + std::to_string(number);
  // The remaining checks fail because of the volume and not the input, so they share this status;
  // it is reset once they have passed.
  failure = kExitFailure;
  if (drive.RootDir == nullptr) {
    PrintError(which + ": its boot sector cannot be read");
    return nullptr;
  }
  // A FAT drive is judged by its geometry. Other drives have no FATType, so the next check takes a
  // volume without data clusters as not recognised.
  if (fatDrive != nullptr && fatDrive->Geometry().FATType == fat::FatType::Unknown) {
    PrintError(which + ": its boot sector does not describe a FAT volume");
    return nullptr;
  }
  if (fatDrive == nullptr && drive.DataClusters() == 0) {
    PrintError(which + ": neither of its boot regions describes an " + drive.FileSystemName() +
               " volume");
    return nullptr;
  }
  failure = kExitOk;
  return &drive;
}

}  // namespace vestrand::cli
