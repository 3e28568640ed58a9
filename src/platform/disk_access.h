// Read access to disks that this user may not open, through the system's disk service.
//
// A desktop user is usually not allowed to open /dev/sdb. The disk service (UDisks2, on the D-Bus
// system bus) opens a block device on the user's behalf once polkit agrees, asking for a password
// where the system's rules say so, and hands back a descriptor. ReadOnlyFile::Open turns to the
// service set here when the system refuses a block device for lack of rights (EACCES or EPERM);
// without a service set (the default, and in tests that set none) such a device simply cannot be
// read. Root is never sent to the service: what root cannot open, the service cannot either.
//
// The service is asked for mode "r" only, and ReadOnlyFile refuses a descriptor that is not open
// for reading only, so the never-write promise holds whatever the service hands out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vestrand::platform {

// What became of asking the disk service for a device the system refused.
enum class AccessRequest : std::uint8_t {
  NotMade,  // not asked: no service set, running as root, or not a block device
  Granted,
  Refused,  // the service or the user said no (not authorised, the password dialog dismissed)
  Failed,   // the service could not be reached or could not open the device
};

// A file descriptor this object owns and closes.
class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int fd) : fd_(fd) {}
  ~UniqueDescriptor();
  UniqueDescriptor(UniqueDescriptor&& other) noexcept;
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept;
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // Gives up ownership; the caller closes the descriptor.
  [[nodiscard]] int Release();
  // A second descriptor of the same open file (close-on-exec); closed when the copy fails.
  [[nodiscard]] UniqueDescriptor Duplicate() const;

 private:
  int fd_ = -1;
};

// The service's answer: a descriptor when Request is Granted; otherwise what the service said.
struct ServiceAnswer {
  UniqueDescriptor Descriptor;
  AccessRequest Request = AccessRequest::NotMade;
  std::string Text;  // the service's own words, e.g. "Not authorized to perform operation"
};

class DiskAccessService {
 public:
  virtual ~DiskAccessService() = default;
  // Asks for a descriptor of the block device at path, opened for reading only.
  [[nodiscard]] virtual ServiceAnswer OpenReadOnly(const std::string& path) = 0;
  // Drops the descriptors kept and the refusal remembered: the next request asks afresh.
  virtual void Forget() = 0;
};

// UDisks2 over sd-bus: Manager.ResolveDevice finds the device's object, Block.OpenDevice("r")
// opens it, with interactive authorisation allowed so that polkit's agent may ask for a password.
//
// A descriptor granted once is kept and copied for every later open of the same path, so a scan
// that opens a disk several times (probe, geometry, reads) asks once. A refusal (or a bus
// without the service) is remembered until Forget(): one dismissed password dialog must not be
// followed by one for every other disk. A device the service does not know is no refusal.
// The bus address is the system bus's (DBUS_SYSTEM_BUS_ADDRESS when set, as tests do).
class UDisks2Access final : public DiskAccessService {
 public:
  UDisks2Access();
  ~UDisks2Access() override;
  UDisks2Access(const UDisks2Access&) = delete;
  UDisks2Access& operator=(const UDisks2Access&) = delete;

  [[nodiscard]] ServiceAnswer OpenReadOnly(const std::string& path) override;
  void Forget() override;

 private:
  // serviceMissing: the bus has no disk service to ask (then no later device is asked either).
  [[nodiscard]] ServiceAnswer Ask(const std::string& path, bool& serviceMissing);

  std::mutex mutex_;
  struct Bus;
  std::unique_ptr<Bus> bus_;
  std::map<std::string, UniqueDescriptor> granted_;
  std::optional<ServiceAnswer> refusal_;  // without a descriptor
};

// The service ReadOnlyFile::Open turns to; null (the default) for none.
void SetDiskAccessService(std::shared_ptr<DiskAccessService> service);
[[nodiscard]] std::shared_ptr<DiskAccessService> CurrentDiskAccessService();
// Forget() on the current service, if any: a new device scan asks afresh.
void ForgetDiskAccess();

// The effective user is root: the system refuses root nothing that rights could grant.
[[nodiscard]] bool RunningAsRoot();

}  // namespace vestrand::platform
