// Screenshots: video memory with the DAC palette of the moment, as an indexed PNG.
#pragma once

#include <string>

#include "platform/vga.h"

namespace hosts {

// Throws files::OutputError when the file cannot be written.
void writeScreenshot(const platform::Vga& vga, const std::string& path);

}  // namespace hosts
