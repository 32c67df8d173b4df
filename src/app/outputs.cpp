// The request for an output, and the report its failures go to.
#include "app/outputs.h"

#include <ostream>

namespace app {

void OutputReport::fail(const std::string& reason) {
  err_ << "tarnbel: " << reason << "\n";
  failed_ = true;
}

std::string OutputRequest::name() const {
  return std::string(row->option) + " " + (row->framed() ? std::to_string(frame) + ":" : "") + path;
}

}  // namespace app
