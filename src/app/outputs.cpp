// The request for an output, and the report its failures go to.
#include "app/outputs.h"

#include <ostream>
#include <string_view>

namespace app {

void OutputReport::fail(const std::string& reason) {
  err_ << "tarnbel: " << reason << "\n";
  failed_ = true;
}

std::string OutputRequest::name() const {
  const bool framed = std::string_view(row->argument).starts_with("N:");
  return std::string(row->option) + " " + (framed ? std::to_string(frame) + ":" : "") + path;
}

}  // namespace app
