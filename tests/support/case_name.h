// Names for the cases of a parametrised suite, made from the case's own words, so that a
// test's name says what it checks and is the same in every build (GoogleTest would otherwise
// number the cases, and CTest name them by the bytes of their values, pointers included).
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

// `words` as a test name: letters and digits kept, every run of anything else one '_', none at
// either end. Two cases whose words differ only in punctuation get the same name, which
// GoogleTest refuses at start-up.
inline std::string caseName(std::string_view words) {
  std::string name;
  bool gap = false;
  for (const char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name.push_back('_');
      name.push_back(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

}  // namespace testing_support
