/*
 * Rebuilds the device list, then derives the drive list from it one device at a time, with one
 * progress dialog serving both phases and carrying the cancel flag between them.
 */
#include "fat/device_scan.h"

namespace vestrand::fat {

bool ScanDevices(disk::TDeviceList& devices, TDriveList& drives, disk::TStatusDialog& progress,
                 disk::ScanOptions options, disk::ScanReport* report) {
  drives.Clear();
  devices.Clear();
  const disk::ScanTexts texts = disk::ScanTextsFor(options.Language);
  progress.Start(texts.Caption, "", texts.Caption, "", "", false, false);
  progress.Show();
  progress.ProcessPendingMessages();

  // The options were passed by value, so the caller's copy keeps its own progress pointer.
  options.Progress = &progress;
  disk::ScanReport found = devices.Scan(options);
  if (!progress.Cancelled) {
    progress.Start(texts.Caption, "", texts.PleaseWait, "", "", false, false);
    for (std::size_t i = 0; i < devices.Count(); ++i) {
      disk::TDevice& device = devices.Items(i);
      progress.SetTexts(texts.Caption, "On device: " + device.Name, texts.PleaseWait, "", "");
      progress.ProcessPendingMessages();
      if (progress.Cancelled) break;
      drives.AddDrivesOfDevice(device);
    }
  }
  progress.Hide();
  // Handed over after a cancel too, so false can still come with a filled report.
  if (report != nullptr) *report = std::move(found);
  return !progress.Cancelled;
}

}  // namespace vestrand::fat
