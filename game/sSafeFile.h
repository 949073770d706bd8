// Whole-file writes that never leave a half-written file behind: client.bin, alliances.bin and
// usermap.bin all go through here.
#pragma once

#include <cstddef>  // Required for: size_t
#include <string>   // Required for: std::string

// Writes the bytes to fileName + ".tmp" in the same folder and renames it over fileName. On any
// failure (cannot create, short write, full disk, rename refused) the temporary file is removed,
// the old file stays as it was, and the result is false.
bool WriteFileSafely(const std::string& fileName, const void* data, size_t size);

// Reads at most maxBytes from the start of the file into buffer. Returns the number of bytes
// read, or -1 when the file cannot be opened (a missing file).
long ReadFileHead(const std::string& fileName, void* buffer, size_t maxBytes);
