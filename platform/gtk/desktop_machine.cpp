/*
 * Reads small system files below a given root to name the machine's model and to derive an
 * identifier for one vendor. Both functions try a fixed list of files in order and take the first
 * usable text, trimmed by readTrimmed(). They keep no state, so each call reads the files again.
 */
#include "platform/gtk/desktop_machine.hpp"

#include "platform/foundation/uuid.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace twk {
namespace {

// A file's text without the white space and NUL bytes (device-tree strings end in one)
// around it; empty when it cannot be read.
std::string readTrimmed(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  const auto isPadding = [](char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); };
  while (!text.empty() && isPadding(text.back())) text.pop_back();
  const auto first = std::find_if_not(text.begin(), text.end(), isPadding);
  return std::string(first, text.end());
}

// 32 hexadecimal digits, as systemd writes it.
bool isMachineId(const std::string& text) {
  // The length is tested too because all_of holds for an empty text.
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::filesystem::path systemRoot() {
  const char* root = std::getenv("TANWICK_SYSTEM_ROOT");
  // An empty variable counts as unset; an empty path would make the files relative to the working
  // directory.
  return root && *root ? std::filesystem::path(root) : std::filesystem::path("/");
}

std::string machineModel(const std::filesystem::path& systemRoot) {
  // The names have no leading slash, because joining an absolute path would discard systemRoot.
  for (const char* file :
       {"sys/class/dmi/id/product_name", "sys/firmware/devicetree/base/model", "proc/device-tree/model"}) {
    std::string model = readTrimmed(systemRoot / file);
    if (!model.empty()) return model;
  }
  return "Unknown";
}

std::optional<std::string> vendorIdentifier(const std::filesystem::path& systemRoot, const std::string& vendor) {
  std::string machineId;
  for (const char* file : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
    machineId = readTrimmed(systemRoot / file);
    if (isMachineId(machineId)) break;
    // Drops the rejected text, so that after the loop an empty string means that neither file had
    // a valid id.
    machineId.clear();
  }
  if (machineId.empty()) return std::nullopt;

  // The key is the 32 characters as text, not the 16 bytes they spell, so the same id in other
  // letter case would give another identifier.
  GHmac* hmac = g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(machineId.data()), machineId.size());
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(vendor.data()), static_cast<gssize>(vendor.size()));
  guint8 digest[32];
  // Goes in as the buffer's size and comes back as the digest's length, 32 bytes for SHA-256. The
  // copy below takes as many of them as a UUID holds.
  gsize length = sizeof digest;
  g_hmac_get_digest(hmac, digest, &length);
  g_hmac_unref(hmac);
  UUIDBytes bytes;
  std::copy_n(digest, bytes.size(), bytes.begin());
  return uuidString(bytes, 8);
}

}  // namespace twk
