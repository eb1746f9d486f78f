// SHA-256 of a byte stream, for naming the library a run tested by its
// content. Fed in pieces of any size.
//
//   Sha256 hash;  hash.Add(bytes, size);  std::string hex = hash.Hex();
//
// Portable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrifax_run {

class Sha256 {
 public:
  Sha256();
  // Adds `size` bytes.
  void Add(const void* data, std::size_t size);
  // Returns the digest of everything added, as 64 lower-case hex digits;
  // the object is spent afterwards.
  std::string Hex();

 private:
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  unsigned char pending_[64];
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace vrifax_run
