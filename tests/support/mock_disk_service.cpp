/*
 * Runs a private D-Bus daemon and a mock service as child processes in a fresh temporary folder,
 * which holds the socket, configuration and logs. The constructor works in strict order: folder,
 * bus, environment variable, service; each step needs the one before, and a failure stops it and
 * leaves the reason in problem_. Readiness is found by polling, for the socket file first and then
 * for the service's name on the bus. OpenModes later reads the service's call log, and the
 * destructor undoes the steps in reverse.
 */
#include "support/mock_disk_service.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPython = "/usr/bin/python3";  // the system's, which has dbusmock
// Applies to each wait separately, so the bus and the service may take 20 seconds each.
constexpr auto kStartTimeout = 20s;

// A bus any user may use: the tests run the tool as an unprivileged user against it.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b". Other characters pass
// through unchanged, so the text must hold no control characters.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Builds the template's parameters as one JSON object keyed by device path, for example
// {"devices": {"/dev/vestrand0": {"file": "a.img", "answer": "grant"}}}. Paths should differ,
// since they are the keys.
std::string Parameters(const std::vector<MockDiskService::Device>& devices) {
  std::string json = "{\"devices\": {";
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (i > 0) json += ", ";
    json += JsonString(devices[i].Path) + ": {\"file\": " + JsonString(devices[i].File) +
            ", \"answer\": " + JsonString(devices[i].Answer) + "}";
  }
  return json + "}}";
}

// Checks the condition about every 50 ms until it holds or kStartTimeout has passed. The deadline
// is tested only between checks, so a slow condition can overrun it.
template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace

MockDiskService::MockDiskService(const std::vector<Device>& devices, bool withService) {
  // mkdtemp overwrites the six X characters in place, so this must be a writable array. The folder
  // it makes is open to its owner only, which is why the permissions are widened below.
  char name[] = "/tmp/vestrand-bus-XXXXXX";
  if (::mkdtemp(name) == nullptr) {
    problem_ = "cannot make a folder for the bus";
    return;
  }
  folder_ = name;
  // Unprivileged users reach the socket too.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const fs::path socket = folder_ / "bus";
  std::string config = kBusConfig;
  // 8 is the length of the @SOCKET@ placeholder.
  config.replace(config.find("@SOCKET@"), 8, socket.string());
  std::ofstream(folder_ / "bus.conf") << config;
  bus_ = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{"dbus-daemon", "--nofork",
                               "--config-file=" + (folder_ / "bus.conf").string()},
      (folder_ / "bus.log").string());
  // The wait also ends when the daemon exits, so a failed start is noticed at once rather than
  // after the full timeout. The second Running() call tells the two outcomes apart.
  if (!WaitUntil([&] { return fs::exists(socket) || !bus_->Running(); }) || !bus_->Running()) {
    problem_ = "the bus daemon did not start";
    return;
  }
  address_ = "unix:path=" + socket.string();
  // The old value is saved before it is replaced so the destructor can restore it. The variable
  // must be set before the service starts, because child processes receive a copy of the
  // environment at that moment.
  if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) previousAddress_ = previous;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
  if (!withService) return;
  service_ = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{kPython, "-m", "dbusmock", "--template",
                               VESTRAND_TEST_SUPPORT_DIR "/udisks2_mock.py", "-l",
                               (folder_ / "calls.log").string(), "-p", Parameters(devices)},
      (folder_ / "service.log").string());
  // The log goes into the problem text because the folder is deleted with this object.
  if (!WaitForService()) {
    std::ifstream log(folder_ / "service.log");
    std::stringstream text;
    text << log.rdbuf();
    problem_ = "the mock disk service did not start: " + text.str();
  }
}

MockDiskService::~MockDiskService() {
  // The service goes first because it is a client of the bus. Each reset waits for its process to
  // end, so neither is still using the folder when it is removed.
  service_.reset();
  bus_.reset();
  if (previousAddress_) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_->c_str(), 1);
  } else {
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  // With an error_code, remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool MockDiskService::WaitForService() const {
  // Each attempt opens its own connection and asks the bus whether the UDisks2 name has an owner.
  // A running process is not enough, as it claims the name only some time after starting. Any
  // failed step counts as not ready yet, and a dead service keeps giving false until the timeout.
  return WaitUntil([&] {
    if (!service_->Running()) return false;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return false;
    bool owned = false;
    if (sd_bus_set_address(bus, address_.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
        sd_bus_start(bus) >= 0) {
      sd_bus_error error{};
      sd_bus_message* reply = nullptr;
      // sd-bus stores a "b" value in an int, so a bool here would be overrun.
      int has = 0;
      if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                             "org.freedesktop.UDisks2") >= 0 &&
          sd_bus_message_read(reply, "b", &has) >= 0) {
        owned = has != 0;
      }
      sd_bus_message_unref(reply);
      sd_bus_error_free(&error);
    }
    sd_bus_flush_close_unref(bus);
    return owned;
  });
}

std::vector<std::string> MockDiskService::OpenModes() const {
  std::vector<std::string> modes;
  std::ifstream log(folder_ / "calls.log");
  for (std::string line; std::getline(log, line);) {
    const auto call = line.find(" OpenDevice \"");
    if (call == std::string::npos) continue;
    const auto start = call + 13;
    modes.push_back(line.substr(start, line.find('"', start) - start));
  }
  return modes;
}

}  // namespace vestrand::test
