/*
 * Writes the manifest of a save as JSON lines. Open checks the path and creates the file, Add
 * appends a line for a file that has just been saved, and Close reports whether the writing
 * succeeded. Size and hash are taken from the saved copy, while clusters, reason and check come
 * from the examined drive, so Add must be called once the copy is complete and while the drive is
 * still open.
 */
#include "cli/manifest.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "cli/item_paths.h"
#include "cli/opened_disks.h"
#include "cli/output.h"
#include "fat/condition_reason.h"
#include "fat/content_check.h"
#include "fat/fat_items.h"

namespace vestrand::cli {

namespace fs = std::filesystem;

// Hashes in pieces of 1 MiB, so memory use does not grow with the file. An empty file has a digest
// like any other; an empty result means failure.
std::string Sha256OfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<char> chunk(1 << 20);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually comes up short and ends the loop, yet its bytes count: a file of 2.5
    // MiB is hashed as 1, 1 and 0.5 MiB.
    if (in.gcount() > 0) {
      EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
  }
  // Reaching the end also sets the stream's fail state, so bad() is asked, which stands for a real
  // read error.
  if (in.bad()) return {};
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return {};
  std::string hex;
  // Two digits per byte keep leading zeros, so 32 bytes give 64 characters.
  for (unsigned int i = 0; i < length; ++i)
    hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// The checks must precede the constructor, which empties an existing file as it opens it.
std::unique_ptr<SaveManifest> SaveManifest::Open(const std::string& path,
                                                 const std::string& examined) {
  std::error_code error;
  const fs::path file = fs::absolute(path, error);
  const fs::file_status status = fs::status(file, error);
  if (fs::exists(status)) {
    // Compares the files, not the spelling of their paths, so a link to the image is recognised
    // too.
    if (fs::equivalent(file, examined, error) && !error) {
      PrintError("--manifest " + path + " is the disk being examined; it is never written");
      return nullptr;
    }
    if (!fs::is_regular_file(status)) {
      PrintError("--manifest " + path + " is not a regular file");
      return nullptr;
    }
  }
  std::unique_ptr<SaveManifest> manifest(new SaveManifest(file));
  if (!manifest->out_) {
    PrintError("cannot write the manifest '" + path + "'");
    return nullptr;
  }
  return manifest;
}

void SaveManifest::Add(const disk::TCustomDirectory& top, disk::TCustomFile& file,
                       const fs::path& saved, std::uint8_t mode) {
  std::error_code error;
  const auto size = fs::file_size(saved, error);
  // The fields start out complete, with null or an empty list where the steps below may have
  // nothing to add.
  nlohmann::json line = {{"path", PathOf(top, file)},
                         {"saved", saved.string()},
                         {"size", error ? nlohmann::json() : nlohmann::json(size)},
                         {"sha256", Sha256OfFile(saved)},
                         {"clusters", nlohmann::json::array()},
                         {"mode", nlohmann::json()},
                         {"condition", nlohmann::json()},
                         {"reason", nlohmann::json()},
                         {"check", nlohmann::json()}};
  if (file.IsDeleted()) {
    line["condition"] = file.Condition == disk::item_condition::kPoor ? "poor" : "good";
  }
  if (auto* fatFile = dynamic_cast<fat::TFATFile*>(&file)) {
    fat::TFATdrive& drive = fatFile->FatDrive();
    // Runs include both ends: clusters 5 to 7 followed by 10 are written as [[5,7],[10,10]].
    for (const fat::ClusterExtent& run :
         drive.ClustersRead(fatFile->FirstCluster, fatFile->Size, mode)) {
      line["clusters"].push_back({run.First, run.Last()});
    }
    const formats::CheckResult check = fat::CheckFileContent(*fatFile, mode);
    line["mode"] = FatModeName(mode);
    line["check"] = fat::CheckText(*fatFile, check);
    if (file.Kind != disk::item_kind::kPresent) {
      line["reason"] = fat::ExplainedCondition(*fatFile, mode, check);
    }
  } else {
    // Other file systems' modes are written as the plain number.
    line["mode"] = mode;
  }
  // Dumping without indentation escapes line breaks in names, so a record stays on one line.
  // Invalid UTF-8 is replaced, where the default would throw.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// A failed write leaves the stream in its fail state and closing flushes the rest, so this one
// test covers all the lines.
bool SaveManifest::Close() {
  out_.close();
  return !out_.fail();
}

}  // namespace vestrand::cli
