// Asking the system's disk service for a read-only descriptor, against a mock of UDisks2 on a
// private bus that opens an image file for each device it knows.
#include "platform/disk_access.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/mock_disk_service.h"

namespace vestrand::test {
namespace {

namespace fs = std::filesystem;
using platform::AccessRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kCard = "/dev/vestrand-card";
constexpr const char* kStick = "/dev/vestrand-stick";

// Each test writes an image named after itself, and both mock devices are backed by that one file.
class DiskAccessTest : public ::testing::Test {
 protected:
  DiskAccessTest() {
    image_ =
        fs::path(::testing::TempDir()) /
        ("disk-access-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".img");
    std::ofstream out(image_, std::ios::binary);
    // Byte i holds i * 7 modulo 256. As 7 is odd, the values repeat only after 256 bytes, so a
    // read at a slightly wrong offset shows: byte 100 is 700 - 512 = 188.
    for (int i = 0; i < 4096; ++i)
      out.put(static_cast<char>(i * 7));
  }
  ~DiskAccessTest() override { fs::remove(image_); }

  // The service with the card answering as told and the stick granted.
  std::unique_ptr<MockDiskService> Service(const std::string& cardAnswer) {
    auto service = std::make_unique<MockDiskService>(std::vector<MockDiskService::Device>{
        {kCard, image_.string(), cardAnswer}, {kStick, image_.string(), "grant"}});
    return service;
  }

  // pread takes its own offset and leaves the descriptor's position alone. A short or failed read
  // gives an empty string, which cannot equal the 16 bytes expected.
  [[nodiscard]] static std::string Head(int fd) {
    std::array<char, 16> bytes{};
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 100);
    return n == 16 ? std::string(bytes.data(), bytes.size()) : std::string();
  }

  fs::path image_;
};

TEST_F(DiskAccessTest, GrantsADescriptorForReadingOnlyAndAsksOnceForEveryOpen) {
  const auto service = Service("grant");
  // A mock that reports a problem ends the test here, before its trouble can look like a wrong
  // answer from UDisks2Access.
  ASSERT_THAT(service->Problem(), IsEmpty());
  platform::UDisks2Access access;
  // A device the service does not know first: the next one is asked all the same.
  EXPECT_EQ(access.OpenReadOnly("/dev/vestrand-unknown").Request, AccessRequest::Failed);

  auto first = access.OpenReadOnly(kCard);
  ASSERT_EQ(first.Request, AccessRequest::Granted) << first.Text;
  std::ifstream image(image_, std::ios::binary);
  std::string expected(16, '\0');
  image.seekg(100);
  image.read(expected.data(), 16);
  EXPECT_EQ(Head(first.Descriptor.Get()), expected);
  // F_GETFL returns status flags along with the access mode, so the mode has to be masked out
  // before comparing.
  EXPECT_EQ(::fcntl(first.Descriptor.Get(), F_GETFL) & O_ACCMODE, O_RDONLY);
  // Close-on-exec keeps a program started later from inheriting access to the disk.
  EXPECT_NE(::fcntl(first.Descriptor.Get(), F_GETFD) & FD_CLOEXEC, 0);

  // The probe, the geometry query and the reads of a scan each open the device again.
  const auto second = access.OpenReadOnly(kCard);
  ASSERT_EQ(second.Request, AccessRequest::Granted);
  EXPECT_EQ(Head(second.Descriptor.Get()), expected);
  // Two opens were granted but the mock recorded one, so the second descriptor came from the
  // remembered grant. The unknown device left no entry.
  EXPECT_THAT(service->OpenModes(), ElementsAre("r"));

  access.Forget();
  EXPECT_EQ(access.OpenReadOnly(kCard).Request, AccessRequest::Granted);
  EXPECT_THAT(service->OpenModes(), ElementsAre("r", "r")) << "a new scan asks again";
}

TEST_F(DiskAccessTest, SaysWhyItGotNoDescriptor) {
  struct Case {
    const char* Answer;
    const char* Device;
    AccessRequest Request;
    const char* Text;
  };
  // The last case keeps the card's answer at "grant", so its failure comes from the device name
  // alone.
  const Case cases[] = {
      {"dismiss", kCard, AccessRequest::Refused, "Not authorized to perform operation"},
      {"fail", kCard, AccessRequest::Failed, "No medium found"},
      {"grant", "/dev/vestrand-unknown", AccessRequest::Failed,
       "the disk service does not know /dev/vestrand-unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    // A new service and a new UDisks2Access for each case keep the refusal of the first from
    // answering the next.
    const auto service = Service(c.Answer);
    ASSERT_THAT(service->Problem(), IsEmpty());
    platform::UDisks2Access access;
    const auto answer = access.OpenReadOnly(c.Device);
    EXPECT_EQ(answer.Request, c.Request);
    EXPECT_THAT(answer.Text, HasSubstr(c.Text));
    EXPECT_FALSE(answer.Descriptor.IsOpen());
  }
}

TEST_F(DiskAccessTest, OneRefusalIsNotFollowedByAPasswordDialogForEveryOtherDisk) {
  const auto service = Service("dismiss");
  ASSERT_THAT(service->Problem(), IsEmpty());
  platform::UDisks2Access access;
  EXPECT_EQ(access.OpenReadOnly(kCard).Request, AccessRequest::Refused);
  // The mock would grant the stick, so this refusal and its text are carried over from the card.
  const auto stick = access.OpenReadOnly(kStick);
  EXPECT_EQ(stick.Request, AccessRequest::Refused);
  EXPECT_THAT(stick.Text, HasSubstr("Not authorized"));
  // The single entry is the card's request; the stick's never reached the service.
  EXPECT_THAT(service->OpenModes(), ElementsAre("r"));

  // Forgetting also clears a remembered refusal, so the stick is now asked for and granted.
  access.Forget();
  EXPECT_EQ(access.OpenReadOnly(kStick).Request, AccessRequest::Granted);
}

TEST_F(DiskAccessTest, ABusWithoutTheServiceFailsWithTheBusError) {
  // The bus itself works, which the empty Problem confirms; what is lacking is the service's name
  // on it, and the error text must mention that name.
  const MockDiskService bus({}, /*withService=*/false);
  ASSERT_THAT(bus.Problem(), IsEmpty());
  platform::UDisks2Access access;
  const auto answer = access.OpenReadOnly(kCard);
  EXPECT_EQ(answer.Request, AccessRequest::Failed);
  EXPECT_THAT(answer.Text, HasSubstr("org.freedesktop.UDisks2"));
}

}  // namespace
}  // namespace vestrand::test
