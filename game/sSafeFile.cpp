// Safe whole-file writes: temporary file in the same folder, then a rename over the old one; an
// overwrite in place where the folder or the system allows no such swap.
#include "game/sSafeFile.h"

#include <cstdio>        // Required for: std::fopen, std::fwrite, std::fread, std::fclose
#include <filesystem>    // Required for: std::filesystem::rename (replaces an existing file on Windows too)
#include <system_error>  // Required for: std::error_code

#include "data/sLog.h"

namespace {

enum class eWriteResult { Written, CannotCreate, WriteFailed };

eWriteResult WriteWhole(const std::string& fileName, const void* data, size_t size) {
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return eWriteResult::CannotCreate;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fflush and fclose report the write errors that buffering hid, a full disk among them.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? eWriteResult::Written : eWriteResult::WriteFailed;
}

}  // namespace

bool WriteFileSafely(const std::string& fileName, const void* data, size_t size) {
    const std::string tempName = fileName + ".tmp";
    std::error_code error;
    switch (WriteWhole(tempName, data, size)) {
    case eWriteResult::Written:
        std::filesystem::rename(tempName, fileName, error);
        if (!error) return true;
        // Windows, with the file held open by another program.
        LogEvent("save %s: the rename over it was refused (%s), written in place", fileName.c_str(),
                 error.message().c_str());
        std::filesystem::remove(tempName, error);
        break;
    case eWriteResult::CannotCreate:  // a folder whose files are writable but that takes no new entry
        LogEvent("save %s: cannot create %s, written in place", fileName.c_str(), tempName.c_str());
        break;
    case eWriteResult::WriteFailed:
        // A full disk, most likely: writing the file itself would lose the old one as well.
        LogEvent("save %s failed: writing %s failed (a full disk?), the old file is kept", fileName.c_str(),
                 tempName.c_str());
        std::filesystem::remove(tempName, error);
        return false;
    }
    // No swap possible: the file is written in place, as a plain save would, rather than never.
    if (WriteWhole(fileName, data, size) == eWriteResult::Written) return true;
    LogEvent("save %s failed: it cannot be written in place either", fileName.c_str());
    return false;
}

long ReadFileHead(const std::string& fileName, void* buffer, size_t maxBytes) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return -1;
    const size_t got = maxBytes == 0 ? 0 : std::fread(buffer, 1, maxBytes, file);
    std::fclose(file);
    return static_cast<long>(got);
}
