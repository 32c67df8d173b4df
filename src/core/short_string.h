// Texts as the program stores them: up to 255 one-byte characters with their length.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace core {

class ShortString {
 public:
  static constexpr std::size_t capacity = 255;

  constexpr ShortString() = default;
  // Longer text is cut at 255 characters, as an assignment to such a string does.
  constexpr ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose

  constexpr void assign(std::string_view text) {
    length_ = static_cast<uint8_t>(std::min(text.size(), capacity));
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = static_cast<uint8_t>(text[i]);
  }
  constexpr void clear() { length_ = 0; }
  // Appends one character; a full string stays as it is.
  constexpr void push_back(uint8_t c) {
    if (length_ < capacity) chars_[length_++] = c;
  }

  constexpr uint8_t length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  // Characters are numbered from 1, as the program counts them; position 0 reads as 0.
  constexpr uint8_t at(uint8_t position) const { return position == 0 ? 0 : chars_[position - 1]; }
  constexpr const uint8_t* data() const { return chars_.data(); }
  std::string_view view() const { return {reinterpret_cast<const char*>(chars_.data()), length_}; }
  // The first n characters (all of them if n is larger).
  constexpr ShortString prefix(uint8_t n) const {
    ShortString s;
    s.length_ = std::min(n, length_);
    for (std::size_t i = 0; i < s.length_; ++i) s.chars_[i] = chars_[i];
    return s;
  }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }

 private:
  uint8_t length_ = 0;
  std::array<uint8_t, capacity> chars_{};
};

}  // namespace core
