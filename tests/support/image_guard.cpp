/*
 * Hashes files with OpenSSL in 64 KiB chunks, so large images need not fit in memory. The guard
 * takes one hash per image when built and hashes the same paths again when destroyed; hashes_[i]
 * belongs to images_[i], so the two vectors must keep the same order.
 */
#include "support/image_guard.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

namespace vestrand::test {

std::string Sha256OfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  std::array<char, 1 << 16> chunk{};
  // The last, short read fails but still delivers bytes, hence the gcount test. A 70000-byte file
  // gives 65536, then a failed read with 4464, then 0, which ends the loop.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &length);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

ImageGuard::ImageGuard(std::vector<std::filesystem::path> images) : images_(std::move(images)) {
  for (const auto& image : images_)
    hashes_.push_back(Sha256OfFile(image));
}

ImageGuard::~ImageGuard() {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    // EXPECT_EQ records a failure without leaving the loop, so the remaining images are still
    // compared.
    EXPECT_EQ(Sha256OfFile(images_[i]), hashes_[i]) << images_[i] << " was changed";
  }
}

}  // namespace vestrand::test
