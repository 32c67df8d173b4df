// A world's key: one 64-bit FNV-1a hash of its files, the same on every build, so that a save
// and an exported page's storage name the world alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// FNV-1a over bytes fed in order, read as 16 lower-case hex digits.
class Fnv1a {
 public:
  void mix(uint8_t b) { hash_ = (hash_ ^ b) * 0x100000001b3u; }
  void mix(std::string_view text) {
    for (const char c : text) mix(static_cast<uint8_t>(c));
  }
  std::string hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 15; i >= 0; --i) s += digits[(hash_ >> (4 * i)) & 15];
    return s;
  }

 private:
  uint64_t hash_ = 0xcbf29ce484222325u;
};

// The key of a world's files, each with a `name` and its `bytes`: every file's name, its size
// (eight bytes, lowest first) and its bytes, in the order given. Two worlds share a key only
// when their files are the same.
template <class Files>
std::string worldKey(const Files& files) {
  Fnv1a fnv;
  for (const auto& f : files) {
    fnv.mix(std::string_view(f.name));
    const uint64_t size = f.bytes.size();
    for (int i = 0; i < 8; ++i) fnv.mix(static_cast<uint8_t>(size >> (8 * i)));
    for (const uint8_t b : f.bytes) fnv.mix(b);
  }
  return fnv.hex();
}

}  // namespace core
