// Where an installation keeps the game's executables and its shared data, as the build was
// configured: the game and the asset tool each find the installation's data folder from where
// they are, so that one installed under any prefix (or moved after it) finds its own.
#pragma once

#include <string>

namespace files {

// The data folder of the installation that `executable` belongs to: `dataFromGame` seen from
// its folder, when that folder is the installation's game folder (`gameFolder` below the
// prefix, such as "games"). Empty for an executable anywhere else, such as in a build tree,
// where no installation's data lies beside it.
std::string installedDataBeside(const std::string& executable, const std::string& gameFolder,
                                const std::string& dataFromGame);

// installedDataBeside with this build's own installation: its game folder and its
// share/tarnbel seen from there.
std::string installedDataOf(const std::string& executable);

// Where this build was to install its data, for a system that cannot say where the running
// executable is.
std::string configuredInstalledData();

}  // namespace files
