// Whole-file writes that leave no half-written file behind where the folder allows a swap:
// client.bin, alliances.bin and usermap.bin all go through here.
#pragma once

#include <cstddef>  // Required for: size_t
#include <string>   // Required for: std::string

#include "platform/files.h"  // Required for: plat::FileReaders

// Writes the bytes to fileName + ".tmp" in the same folder and renames it over fileName. The
// temporary file is always made new (a stale one, or a link at its name, is removed first) and
// neither it nor the overwrite in place ever writes through a symbolic link. A write
// that fails (a short write, a full disk) removes the temporary file, leaves the old file as it
// was and returns false. When the temporary file cannot be created or the rename is refused, the
// file is overwritten in place instead; the result says whether that write succeeded.
// OwnerOnly (client.bin, which holds the login and may hold the password): the file and its
// temporary copy are the owner's alone, and an existing file's stricter mode is kept.
bool WriteFileSafely(const std::string& fileName, const void* data, size_t size,
                     plat::FileReaders readers = plat::FileReaders::Everyone);

// Reads at most maxBytes from the start of the file into buffer. Returns the number of bytes
// read, or -1 when the file cannot be opened (a missing file).
long ReadFileHead(const std::string& fileName, void* buffer, size_t maxBytes);
