// The system's disk service (UDisks2) for tests: a private D-Bus bus that stands in for the system
// bus (DBUS_SYSTEM_BUS_ADDRESS points at it while this object lives) with python-dbusmock serving
// tests/support/udisks2_mock.py on it. Each device named is a path the service resolves and opens
// by opening the given file, answering as told.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace vestrand::test {

class MockDiskService {
 public:
  struct Device {
    std::string Path;    // the device path the client asks about, e.g. "/dev/vestrand0"
    std::string File;    // what the service opens for it
    std::string Answer;  // "grant", "dismiss", "fail" or "write" (see udisks2_mock.py)
  };

  // Starts the bus and, unless withService is false, the service on it.
  explicit MockDiskService(const std::vector<Device>& devices, bool withService = true);
  ~MockDiskService();
  MockDiskService(const MockDiskService&) = delete;
  MockDiskService& operator=(const MockDiskService&) = delete;

  // The bus and the service came up; empty, or why not.
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  // The bus's address, also in DBUS_SYSTEM_BUS_ADDRESS while this object lives.
  [[nodiscard]] const std::string& Address() const { return address_; }
  // The modes of the OpenDevice calls the service received, in order.
  [[nodiscard]] std::vector<std::string> OpenModes() const;

 private:
  [[nodiscard]] bool WaitForService() const;

  std::filesystem::path folder_;
  std::string address_;
  std::optional<std::string> previousAddress_;
  std::unique_ptr<BackgroundProcess> bus_;
  std::unique_ptr<BackgroundProcess> service_;
  std::string problem_;
};

}  // namespace vestrand::test
