/*
 * Builds the owned list of devices and reports which ones could not be opened. A scan empties the
 * list, hands fresh entries to the physical and logical read layers, then walks those two and the
 * image layer; an entry whose geometry can be read becomes a device that is classified and
 * measured, and one that fails becomes a problem in the report. Names are given last, from the
 * positions in the finished list. The report then groups permission failures by error and turns
 * them into a notice or an English message.
 */
#include "disk/device_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "disk/partitions/gpt.h"
#include "platform/volume_probe.h"

namespace vestrand::disk {
namespace {

// Floppies keep a kind of their own here, unlike in VolumeKind. Unknown leaves the switch and
// takes the return below it.
std::uint8_t PhysicalKind(GeometryKind kind) {
  switch (kind) {
    case GeometryKind::Floppy:
      return device_kind::kFloppy;
    case GeometryKind::Removable:
      return device_kind::kRemovable;
    case GeometryKind::Fixed:
      return device_kind::kFixed;
    case GeometryKind::CdRom:
      return device_kind::kCdRom;
    case GeometryKind::Unknown:
      break;
  }
  return device_kind::kUnknown;
}

// The kind a mounted volume reports: floppies count as removable drives.
std::uint8_t VolumeKind(GeometryKind kind) {
  switch (kind) {
    case GeometryKind::Floppy:
    case GeometryKind::Removable:
      return device_kind::kRemovable;
    case GeometryKind::Fixed:
      return device_kind::kFixed;
    case GeometryKind::CdRom:
      return device_kind::kCdRom;
    case GeometryKind::Unknown:
      break;
  }
  return device_kind::kUnknown;
}

// The text ends in "#" because GetDeviceName appends the position in the list. Kinds without a
// case, such as remote or RAM disk, read as unknown.
std::string PhysicalKindName(std::uint8_t kind) {
  switch (kind) {
    case device_kind::kFloppy:
      return "floppy disk #";
    case device_kind::kRemovable:
      return "removable disk #";
    case device_kind::kFixed:
      return "fixed disk #";
    case device_kind::kCdRom:
      return "CD-ROM #";
    default:
      return "unknown disk #";
  }
}

// "   (37.27 MB)" or "   (1.95 GB)", with the user's decimal separator.
std::string SizeText(const TDevice& device) {
  // The sector count becomes a double before the multiplication, so the product cannot overflow.
  // 78,165,360 sectors of 512 bytes give about 38,166.7 MB, shown as 37.27 GB.
  const double megabytes =
      static_cast<double>(device.SizeInSectors) * device.BytesPerSector / (1024.0 * 1024.0);
  char text[64];
  // The unit changes at 1000 but the division is by 1024, so exactly 1000 MB shows as 0.98 GB.
  if (megabytes < 1000) {
    std::snprintf(text, sizeof text, "   (%.2f MB)", megabytes);
  } else {
    std::snprintf(text, sizeof text, "   (%.2f GB)", megabytes / 1024);
  }
  return text;
}

}  // namespace

ScanTexts ScanTextsFor(platform::InterfaceLanguage language) {
  switch (language) {
    case platform::InterfaceLanguage::SimplifiedChinese:
    case platform::InterfaceLanguage::TraditionalChinese:
      return {"扫描驱动器", "请等待"};
    case platform::InterfaceLanguage::Japanese:
      return {"ドライブを走査します", "少々お待ちください"};
    case platform::InterfaceLanguage::English:
      break;
  }
  return {"Scanning devices", "Please wait..."};
}

// Looks at SystemProblems alone; image failures stay out of the notice. Groups keep the order in
// which their error text first appears, so two disks that both fail with "Permission denied" share
// one group with two paths.
std::optional<PermissionNotice> ScanReport::Permission() const {
  PermissionNotice notice;
  // A disk can fail twice, as a disk and as a volume; name it once.
  std::vector<std::string> named;
  for (const auto& problem : SystemProblems) {
    if (!problem.IsPermission() ||
        std::find(named.begin(), named.end(), problem.Path) != named.end()) {
      continue;
    }
    named.push_back(problem.Path);
    const std::string error = problem.Error.Message();
    auto group = std::find_if(notice.Groups.begin(), notice.Groups.end(),
                              [&](const auto& g) { return g.Error == error; });
    if (group == notice.Groups.end()) {
      group = notice.Groups.insert(notice.Groups.end(), PermissionNotice::Group{{}, error});
    }
    group->Paths.push_back(problem.Path);
    // The first answer of the service tells: it is asked once per scan.
    if (notice.Request == platform::AccessRequest::NotMade) {
      notice.Request = problem.Error.Request;
      notice.ServiceAnswer = problem.Error.RequestAnswer;
    }
  }
  if (named.empty()) return std::nullopt;
  // Root comes first because neither asking again nor further rights would help then. When neither
  // branch applies, Advice keeps its default, RunWithRights.
  if (RunningAsRoot) {
    notice.Advice = PermissionNotice::Remedy::ImageOnly;
  } else if (notice.Request == platform::AccessRequest::Refused) {
    notice.Advice = PermissionNotice::Remedy::AllowWhenAsked;
  }
  return notice;
}

// Writes one sentence per error group, then the service's answer if there is one, then the remedy.
// A notice has at least one group, so text is not empty by the time the later parts are added with
// a leading space.
std::optional<std::string> ScanReport::PermissionMessage(const std::string& againHint) const {
  const auto notice = Permission();
  if (!notice) return std::nullopt;
  std::string text;
  for (const auto& group : notice->Groups) {
    std::string paths;
    for (const auto& path : group.Paths)
      paths += (paths.empty() ? "" : ", ") + path;
    text +=
        (text.empty() ? "Could not read " : " Could not read ") + paths + ": " + group.Error + ".";
  }
  if (!notice->ServiceAnswer.empty()) {
    text +=
        " The system's disk service (UDisks2) did not grant read access: " + notice->ServiceAnswer +
        ".";
  }
  switch (notice->Advice) {
    case PermissionNotice::Remedy::AllowWhenAsked:
      text += " " + againHint +
              " and allow access when the system asks for your password, or open an image of "
              "the disk.";
      break;
    case PermissionNotice::Remedy::RunWithRights:
      text +=
          " Run the program with the rights to read disks (for example as a member of the "
          "group \"disk\"), or open an image of the disk.";
      break;
    case PermissionNotice::Remedy::ImageOnly:
      text += " Open an image of the disk instead.";
      break;
  }
  return text;
}

// Takes any kind of error, not just missing rights, and adds no full stop.
std::string ProblemText(const DeviceProblem& problem) {
  std::string text = "cannot read '" + problem.Path + "': " + problem.Error.Message();
  if (!problem.Error.RequestAnswer.empty()) {
    text +=
        " (the system's disk service did not grant read access: " + problem.Error.RequestAnswer +
        ")";
  }
  return text;
}

// Stores references only. The layers and the cache must outlive the list, since its devices use
// both and each device's destructor still calls the cache.
TDeviceList::TDeviceList(SectorLayers& layers, SectorCache& cache,
                         const platform::MillisecondClock& clock)
    : layers_(layers), cache_(cache), clock_(clock) {}

// Compares addresses without following the pointer; a null pointer gives -1 because the list holds
// no empty entries.
int TDeviceList::IndexOf(const TDevice* device) const {
  const auto it = std::find_if(devices_.begin(), devices_.end(),
                               [device](const auto& item) { return item.get() == device; });
  return it == devices_.end() ? -1 : static_cast<int>(it - devices_.begin());
}

// Items throws std::out_of_range for a bad index. The name is worked out from AccessMethod, Kind,
// Path and the sizes, so these have to be set before Scan stores the result in Name.
std::string TDeviceList::GetDeviceName(std::size_t index, bool withSize) const {
  const TDevice& device = Items(index);
  std::string name;
  switch (device.AccessMethod) {
    case DeviceAccess::Physical:
      name = PhysicalKindName(device.Kind) + std::to_string(index + 1);
      break;
    case DeviceAccess::Logical:
      name = "volume " + device.Path;
      break;
    case DeviceAccess::Image:
      name = "disk image " + std::filesystem::path(device.Path).filename().string();
      break;
  }
  return withSize ? name + SizeText(device) : name;
}

// Each device is allocated separately, so the returned reference stays valid while the vector
// grows, until Clear or the next scan destroys the device. Kind, HasPartitionTable, CacheBlock and
// Name still hold their defaults afterwards.
TDevice& TDeviceList::Append(DeviceAccess access, std::uint32_t number,
                             const TDriveGeometry& geometry, const std::string& path) {
  auto& device = *devices_.emplace_back(std::make_unique<TDevice>(layers_, cache_));
  device.AccessMethod = access;
  device.DriveNumber = number;
  device.SizeInSectors = geometry.TotalSectors;
  device.BytesPerSector = geometry.BytesPerSector;
  device.Flags = (geometry.Removable & 1) != 0 ? kDeviceRemovable : 0;
  device.Path = path;
  return device;
}

void TDeviceList::Classify(TDevice& device, const TDriveGeometry& geometry) const {
  switch (device.AccessMethod) {
    case DeviceAccess::Physical:
      // Floppies alone count as having no partition table; a disk of unknown kind is treated as
      // partitioned.
      device.HasPartitionTable = geometry.Kind == GeometryKind::Floppy ? 0 : 1;
      device.Kind = PhysicalKind(geometry.Kind);
      break;
    case DeviceAccess::Logical:
      device.HasPartitionTable = 0;
      device.Kind = VolumeKind(geometry.Kind);
      break;
    case DeviceAccess::Image: {
      // An image that starts with a FAT boot sector is one volume; anything else is read as a
      // whole disk with a partition table.
      SystemError error;
      // The error is not looked at: an image whose file system cannot be told falls into the same
      // case as one that is not FAT and is read as a partitioned disk.
      const auto fileSystem = platform::ProbeFileSystem(device.Path, error);
      device.HasPartitionTable = fileSystem && fileSystem->IsFat() ? 0 : 1;
      device.Kind = device_kind::kUnknown;
      break;
    }
  }
}

// Needs a device that Append has filled in, because the signature check reads through it with the
// sector size from the geometry.
void TDeviceList::SetImageSectorSize(TDevice& device, const ScanOptions& options) const {
  constexpr std::uint32_t kLargeSectors = 4096;
  // An explicit size of 0 means the same as none given: look for the GPT header.
  std::uint32_t size = options.ImageSectorSize.value_or(0);
  if (size == 0) {
    // A GPT header opens the disk's second sector, whatever size the sectors have.
    const auto headerAt = [&device](std::uint64_t offset) {
      return partitions::HasGptSignatureAt(device, offset);
    };
    size = !headerAt(512) && headerAt(kLargeSectors) ? kLargeSectors : device.BytesPerSector;
  }
  // The byte count must be taken before BytesPerSector changes. 80,000 sectors of 512 bytes are
  // 40,960,000 bytes and become 10,000 sectors of 4096; a remainder smaller than one sector drops
  // out of the count.
  const std::uint64_t bytes = device.SizeInSectors * device.BytesPerSector;
  device.BytesPerSector = size;
  device.SizeInSectors = bytes / size;
}

void TDeviceList::Announce(const ScanOptions& options, DeviceAccess access,
                           const LayerEntry& entry) {
  if (options.Progress == nullptr) return;
  std::string line;
  switch (access) {
    case DeviceAccess::Physical:
      line = "检查驱动器(BIOS) " + std::to_string(entry.Number);
      break;
    case DeviceAccess::Logical:
      line = "检查 Windows 驱动器 " + entry.Path;
      break;
    case DeviceAccess::Image:
      line = entry.Path;
      break;
  }
  const ScanTexts texts = ScanTextsFor(options.Language);
  options.Progress->SetTexts(texts.Caption, line, texts.PleaseWait, "", "");
  options.Progress->ProcessPendingMessages();
}

// Announces an entry before querying it, so the dialog names the device while a slow one is being
// examined. A failed query adds a problem instead of a device and the loop goes on.
void TDeviceList::AddDevicesOf(DeviceAccess access, const ScanOptions& options,
                               std::vector<DeviceProblem>& problems) {
  const ReadLayer& layer = layers_.Layer(access);
  for (const auto& entry : layer.Entries()) {
    Announce(options, access, entry);
    TDriveGeometry geometry;
    SystemError error;
    if (!layer.QueryGeometry(entry.Number, geometry, error)) {
      problems.push_back({entry.Path, error});
      continue;
    }
    TDevice& device = Append(access, entry.Number, geometry, entry.Path);
    // The sector size has to be settled before TuneCacheBlock, which sizes its buffer and its
    // result from BytesPerSector and compares SizeInSectors with its minimum.
    if (access == DeviceAccess::Image) SetImageSectorSize(device, options);
    Classify(device, geometry);
    device.TuneCacheBlock(clock_);
  }
}

ScanReport TDeviceList::Scan(const ScanOptions& options) {
  // Destroying the old devices first makes the cache forget their slots before the layers get
  // entries that may reuse the same drive numbers.
  Clear();
  // Every scan asks the disk service afresh (after a refusal, the user may now say yes).
  platform::ForgetDiskAccess();
  ScanReport report;
  report.RunningAsRoot = platform::RunningAsRoot();
  SystemDevices system;
  // Without system devices, system stays empty and both layers receive empty lists below, so
  // entries from an earlier scan do not come back.
  if (options.IncludeSystemDevices) system = DiscoverSystemDevices(options.Paths);
  report.SystemProblems = std::move(system.Problems);
  layers_.Physical().SetEntries(std::move(system.PhysicalDisks));
  layers_.Logical().SetEntries(std::move(system.FatVolumes));

  // This order fixes the positions, and with them the numbers in the names: physical disks come
  // first and so count from 1 without gaps. Geometry failures join the problems that discovery
  // found, while image failures go to a list of their own.
  AddDevicesOf(DeviceAccess::Physical, options, report.SystemProblems);
  AddDevicesOf(DeviceAccess::Logical, options, report.SystemProblems);
  AddDevicesOf(DeviceAccess::Image, options, report.ImageProblems);
  for (std::size_t i = 0; i < devices_.size(); ++i)
    devices_[i]->Name = GetDeviceName(i, true);
  return report;
}

}  // namespace vestrand::disk
