// What names a run, so that a report says which library was tested and how:
// each library's full path, size, SHA-256 and file version, vrifax-run's
// own version, the deadline of a check, the seed and count of the generated
// inputs. One list of properties, which the printed header, the JSON
// summary and the JUnit properties each only format.
//
//   RunIdentity id;  id.toolVersion = "1.1.0.0";  id.libraries.push_back({"library", lib});
//   std::string header = IdentityHeader(id);
//
// Portable.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace vrifax_run {

// Written where a file or the tool has no version record.
constexpr char kNoVersion[] = "none";

struct LibraryIdentity {
  std::string path;  // full, UTF-8
  std::uint64_t size = 0;
  std::string sha256;  // 64 hex digits
  std::string version = kNoVersion;  // the version record's file version, "a.b.c.d"
};

struct RunIdentity {
  std::string toolVersion = kNoVersion;
  // Each library with its role in the run: "library", and "other" for --against-library.
  std::vector<std::pair<std::string, LibraryIdentity>> libraries;
  // The deadline of one check; none when the library runs in this process
  // (and in a rules run, which has no library).
  std::optional<unsigned> timeoutSeconds;
  bool inProcess = false;
  // The generated inputs, when the run has them.
  std::optional<std::uint64_t> seed;
  std::uint32_t count = 0;
};

struct Property {
  std::string name;
  std::string value;
  bool number;  // written bare in JSON
};

// Returns the properties in the order they are printed.
std::vector<Property> Properties(const RunIdentity& identity);

// Returns the printed header: one "name  value" line per property.
std::string IdentityHeader(const RunIdentity& identity);

// Returns the properties as a JSON object.
std::string IdentityJson(const RunIdentity& identity);

// Returns the size and SHA-256 of what a stream holds (read to its end),
// or false when it cannot be read whole.
bool HashStream(std::istream& in, std::uint64_t* size, std::string* sha256);

}  // namespace vrifax_run
