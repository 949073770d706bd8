// Files beside the program, opened without trusting whatever already has their name: a temporary
// file must be a new one, and the log must not be a link that sends its lines somewhere else.
// Pairs with platform/posix/files.cpp and platform/win32/files.cpp; data/ and game/ include it.
#pragma once

#include <cstdio>  // Required for: std::FILE
#include <string>  // Required for: std::string

namespace plat {

enum class FileOpen {
    CreateNew,  // made by this call: fails when anything has the name, a link (even a dangling one) included
    Append,     // opened or made; every write goes to the end; fails when the name is a symbolic link
    Truncate,   // opened or made, then emptied; fails, leaving it whole, when the name is a symbolic link
};

// A stdio stream for writing (binary), or nullptr; then `why`, when given, gets the OS's reason with
// its error code. Only a plain file is opened: a link, a folder or a device at the name is refused.
// Any thread.
// OwnerOnly is for a file that holds a credential: on POSIX it is created readable by its owner
// alone (0600), and a file opened in place loses any group and other bits; modeOf, when it names a
// plain file, gives a stricter mode to keep (the file a temporary copy will replace). A file of
// another owner opened in place keeps its mode: the stream is given and `why` says so. On Windows
// the folder's own access list decides, as for every file.
enum class FileReaders { Everyone, OwnerOnly };
std::FILE* OpenFileForWriting(const std::string& path, FileOpen how, std::string* why = nullptr,
                              FileReaders readers = FileReaders::Everyone, const std::string& modeOf = {});

// Removes the entry of that name: a link itself, never what it points to. True when nothing has
// the name afterwards (also when nothing had it). Any thread.
bool RemoveFileEntry(const std::string& path);

// Renames `from` to `to` in one step, replacing a file already at `to` (a link there is replaced,
// not followed). False, with `why` when given, when the system refuses: a folder that takes no new
// entry, a folder at `to`, or on Windows another program holding `from` without sharing.
bool ReplaceFileEntry(const std::string& from, const std::string& to, std::string* why = nullptr);

}  // namespace plat
