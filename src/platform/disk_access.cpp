#include "platform/disk_access.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vestrand::platform {
namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kManagerPath = "/org/freedesktop/UDisks2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.UDisks2.Manager";
constexpr const char* kBlockInterface = "org.freedesktop.UDisks2.Block";
// Long enough for a person to type a password into polkit's dialog.
constexpr std::uint64_t kOpenTimeoutMicroseconds = 300ULL * 1000 * 1000;

std::mutex serviceMutex;
std::shared_ptr<DiskAccessService> currentService;

// sd-bus error and reply holders that free themselves.
struct BusError {
  sd_bus_error Value{};  // what SD_BUS_ERROR_NULL holds: no name, no message
  BusError() = default;
  ~BusError() { sd_bus_error_free(&Value); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
};

struct Reply {
  sd_bus_message* Value = nullptr;
  Reply() = default;
  ~Reply() { sd_bus_message_unref(Value); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
};

// Not authorised, the password dialog dismissed, or no way to ask: the service said no.
bool IsRefusal(const sd_bus_error& error) {
  return error.name != nullptr && std::strstr(error.name, "NotAuthorized") != nullptr;
}

// The bus has no disk service (none installed, or it does not answer): asking again for the next
// device would only wait again.
bool IsServiceMissing(const sd_bus_error& error) {
  for (const char* name :
       {SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER, SD_BUS_ERROR_NO_REPLY,
        SD_BUS_ERROR_TIMEOUT, SD_BUS_ERROR_DISCONNECTED}) {
    if (sd_bus_error_has_name(&error, name) != 0) return true;
  }
  return false;
}

ServiceAnswer Unanswered(AccessRequest request, std::string text) {
  ServiceAnswer answer;
  answer.Request = request;
  answer.Text = std::move(text);
  return answer;
}

ServiceAnswer FromBusError(const sd_bus_error& error, int code, bool& serviceMissing) {
  serviceMissing = IsServiceMissing(error);
  std::string text;
  if (error.message != nullptr && *error.message != '\0') {
    text = error.message;
  } else {
    text = std::strerror(code < 0 ? -code : code);
  }
  return Unanswered(IsRefusal(error) ? AccessRequest::Refused : AccessRequest::Failed,
                    std::move(text));
}

}  // namespace

UniqueDescriptor::~UniqueDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueDescriptor::UniqueDescriptor(UniqueDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

UniqueDescriptor& UniqueDescriptor::operator=(UniqueDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int UniqueDescriptor::Release() {
  return std::exchange(fd_, -1);
}

UniqueDescriptor UniqueDescriptor::Duplicate() const {
  if (fd_ < 0) return UniqueDescriptor();
  return UniqueDescriptor(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
}

// The connection to the system bus, opened on the first request.
struct UDisks2Access::Bus {
  sd_bus* Connection = nullptr;
  ~Bus() { sd_bus_flush_close_unref(Connection); }
};

UDisks2Access::UDisks2Access() = default;
UDisks2Access::~UDisks2Access() = default;

void UDisks2Access::Forget() {
  const std::lock_guard lock(mutex_);
  granted_.clear();
  refusal_.reset();
}

ServiceAnswer UDisks2Access::OpenReadOnly(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (const auto kept = granted_.find(path); kept != granted_.end()) {
    ServiceAnswer answer;
    answer.Descriptor = kept->second.Duplicate();
    answer.Request = answer.Descriptor.IsOpen() ? AccessRequest::Granted : AccessRequest::Failed;
    if (!answer.Descriptor.IsOpen()) answer.Text = std::strerror(errno);
    return answer;
  }
  if (refusal_) return Unanswered(refusal_->Request, refusal_->Text);
  bool serviceMissing = false;
  ServiceAnswer answer = Ask(path, serviceMissing);
  if (answer.Request == AccessRequest::Granted) {
    granted_[path] = answer.Descriptor.Duplicate();
  } else if (answer.Request == AccessRequest::Refused || serviceMissing) {
    // A device the service does not know (or cannot open) says nothing about the next one.
    refusal_ = Unanswered(answer.Request, answer.Text);
  }
  return answer;
}

ServiceAnswer UDisks2Access::Ask(const std::string& path, bool& serviceMissing) {
  if (!bus_) {
    auto bus = std::make_unique<Bus>();
    if (const int r = sd_bus_open_system(&bus->Connection); r < 0) {
      serviceMissing = true;
      return Unanswered(AccessRequest::Failed,
                        std::string("cannot reach the system bus: ") + std::strerror(-r));
    }
    // Lets polkit's agent ask the user for a password instead of refusing at once.
    (void)sd_bus_set_allow_interactive_authorization(bus->Connection, 1);
    bus_ = std::move(bus);
  }
  sd_bus* bus = bus_->Connection;

  // The device's object: ResolveDevice({"path": <path>}, {}) -> ao.
  BusError error;
  Reply resolved;
  int r = sd_bus_call_method(bus, kService, kManagerPath, kManagerInterface, "ResolveDevice",
                             &error.Value, &resolved.Value, "a{sv}a{sv}", 1, "path", "s",
                             path.c_str(), 0);
  if (r < 0) return FromBusError(error.Value, r, serviceMissing);
  const char* object = nullptr;
  if (sd_bus_message_enter_container(resolved.Value, 'a', "o") < 0 ||
      sd_bus_message_read(resolved.Value, "o", &object) <= 0 || object == nullptr) {
    return Unanswered(AccessRequest::Failed, "the disk service does not know " + path);
  }

  // OpenDevice("r", {}) -> h, waiting for the user to answer polkit.
  Reply call;
  r = sd_bus_message_new_method_call(bus, &call.Value, kService, object, kBlockInterface,
                                     "OpenDevice");
  if (r >= 0) r = sd_bus_message_append(call.Value, "sa{sv}", "r", 0);
  if (r < 0) return FromBusError(error.Value, r, serviceMissing);
  Reply opened;
  r = sd_bus_call(bus, call.Value, kOpenTimeoutMicroseconds, &error.Value, &opened.Value);
  if (r < 0) return FromBusError(error.Value, r, serviceMissing);
  int received = -1;
  r = sd_bus_message_read(opened.Value, "h", &received);
  if (r < 0 || received < 0) {
    return FromBusError(error.Value, r < 0 ? r : -EBADF, serviceMissing);
  }
  // The reply owns the descriptor it carries: keep a copy of our own.
  ServiceAnswer answer;
  answer.Descriptor = UniqueDescriptor(::fcntl(received, F_DUPFD_CLOEXEC, 0));
  if (!answer.Descriptor.IsOpen()) return Unanswered(AccessRequest::Failed, std::strerror(errno));
  answer.Request = AccessRequest::Granted;
  return answer;
}

void SetDiskAccessService(std::shared_ptr<DiskAccessService> service) {
  const std::lock_guard lock(serviceMutex);
  currentService = std::move(service);
}

std::shared_ptr<DiskAccessService> CurrentDiskAccessService() {
  const std::lock_guard lock(serviceMutex);
  return currentService;
}

void ForgetDiskAccess() {
  if (const auto service = CurrentDiskAccessService()) service->Forget();
}

bool RunningAsRoot() {
  return ::geteuid() == 0;
}

}  // namespace vestrand::platform
