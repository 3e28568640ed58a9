// Decoding of text stored in a DOS (OEM) code page, such as the short (8.3) names in a FAT folder,
// into UTF-8.
//
// A decoder opens the system's converter for its code page once and reuses it for every call, so
// decoding a name costs no set-up and allocates nothing but the returned string. A code page counts
// as supported only when the system has a converter for it that keeps the bytes 00h-7Fh as the
// ASCII characters they are in every DOS code page; for any other number (or when the converter is
// missing) the decoder still keeps ASCII and shows every byte from 80h up as U+FFFD. Either way a
// name always comes back as valid UTF-8 and nothing is dropped: each byte that cannot begin a
// character in the code page becomes one U+FFFD and decoding goes on with the next byte.
//
// Decode leaves the decoder as it found it, but it works the converter while it runs, so one
// decoder must not be used by two threads at once; give each thread its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vestrand::disk {

class CodePageDecoder {
 public:
  // codePage is the DOS/Windows number: 437, 850, 852, 866, 932, 936, 949, 950 and so on.
  explicit CodePageDecoder(std::uint32_t codePage);
  ~CodePageDecoder();

  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;
  CodePageDecoder(CodePageDecoder&& other) noexcept;
  CodePageDecoder& operator=(CodePageDecoder&& other) noexcept;

  [[nodiscard]] std::uint32_t CodePage() const { return codePage_; }

  // True when the system can decode this code page. False means only ASCII is decoded (and for a
  // decoder that has been moved from).
  [[nodiscard]] bool IsSupported() const { return converter_ != nullptr; }

  // The bytes as UTF-8; never fails and never throws anything but std::bad_alloc. NUL bytes are
  // decoded like any other ASCII byte: trimming a name's padding is the caller's business.
  [[nodiscard]] std::string Decode(std::span<const std::byte> bytes) const;

 private:
  struct ConverterCloser {
    void operator()(void* converter) const noexcept;
  };

  std::uint32_t codePage_;
  std::unique_ptr<void, ConverterCloser> converter_;  // an iconv_t; null when not supported
};

}  // namespace vestrand::disk
