// The properties that name a run, and their printed and JSON forms.
#include "tools/vrifax-run/Identity.h"

#include <cstdio>

#include "tools/vrifax-run/Reports.h"
#include "tools/vrifax-run/Sha256.h"

namespace vrifax_run {

std::vector<Property> Properties(const RunIdentity& id) {
  // The tool version comes first, then four properties per library in the order of `libraries`.
  std::vector<Property> list{{"vrifax-run.version", id.toolVersion, false}};
  for (const auto& [role, library] : id.libraries) {
    list.push_back({role + ".path", library.path, false});
    list.push_back({role + ".size", std::to_string(library.size), true});
    list.push_back({role + ".sha256", library.sha256, false});
    list.push_back({role + ".version", library.version, false});
  }
  // The timeout is listed only when a library is tested.
  if (!id.libraries.empty()) {
    if (id.timeoutSeconds) {
      list.push_back({"timeout", std::to_string(*id.timeoutSeconds), true});
    } else {
      list.push_back({"timeout", "none (in process)", false});
    }
  }
  // Seed and count are listed together, and only when inputs were generated.
  if (id.seed) {
    list.push_back({"seed", std::to_string(*id.seed), true});
    list.push_back({"count", std::to_string(id.count), true});
  }
  return list;
}

std::string IdentityHeader(const RunIdentity& id) {
  std::string out;
  for (const Property& p : Properties(id)) {
    char name[32];
    // Pads the name to 19 columns; a name longer than 31 characters is cut to 31 by the buffer.
    std::snprintf(name, sizeof name, "%-19s", p.name.c_str());
    out += name + std::string(" ") + p.value + "\n";
  }
  return out;
}

std::string IdentityJson(const RunIdentity& id) {
  std::string out = "{";
  for (const Property& p : Properties(id)) {
    // Puts a comma before each property but the first, which is known because out then holds only
    // the brace.
    if (out.size() > 1) out += ",";
    out += Utf8Json(p.name) + ":" + (p.number ? p.value : Utf8Json(p.value));
  }
  return out + "}";
}

bool HashStream(std::istream& in, std::uint64_t* size, std::string* sha256) {
  Sha256 hash;
  std::uint64_t total = 0;
  char buffer[65536];
  // The last partial block makes read fail but leaves gcount above 0, so it is still hashed before
  // the loop stops.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    hash.Add(buffer, static_cast<std::size_t>(in.gcount()));
    total += static_cast<std::uint64_t>(in.gcount());
    if (!in) break;
  }
  // Reaching the end of the file is the normal end; only badbit counts as a read error.
  if (in.bad()) return false;
  *size = total;
  *sha256 = hash.Hex();
  return true;
}

}  // namespace vrifax_run
