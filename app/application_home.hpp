#pragma once
// Where an application's data lives: the data folder given on the command line, else
// the default container of its identifier. Without an identifier the bundle's folder
// name keeps applications apart.
#include "platform/foundation/bundle.hpp"

#include <filesystem>
#include <optional>
#include <string>

std::string applicationIdentifier(const twk::Bundle& bundle);
std::string applicationHome(const twk::Bundle& bundle, const std::optional<std::string>& dataDirectory);

// The notification centre's store inside the container at `home`.
std::filesystem::path notificationStoreFile(const std::string& home);
