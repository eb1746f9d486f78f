// The read loop that both ReadWholeFile implementations share: the content
// goes straight into its final buffer, laid out as Platform.h describes.
//
//   ReadAll(content, fileSize, roomToWiden,
//           [&](char* at, std::size_t room) { return ReadSome(fd, at, room); });
//
// Internal to platform/.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/Platform.h"

namespace platform {

// Reads until readSome returns 0 (the end). expectedSize is what the file
// is thought to hold (0: unknown); more or less is read just the same.
// readSome(at, room) reads at most room bytes to at and returns how many,
// raising on an error.
void ReadAll(FileContent& content, std::size_t expectedSize, bool roomToWiden,
             const std::function<std::size_t(char* at, std::size_t room)>& readSome);

}  // namespace platform
