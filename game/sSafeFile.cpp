// Safe whole-file writes: temporary file in the same folder, then a rename over the old one; an
// overwrite in place where the folder or the system allows no such swap.
#include "game/sSafeFile.h"

#include <cstdio>        // Required for: std::fopen, std::fwrite, std::fread, std::fclose
#include <filesystem>    // Required for: std::filesystem::rename (replaces an existing file on Windows too)
#include <system_error>  // Required for: std::error_code

#include "data/sLog.h"
#include "platform/files.h"

namespace {

enum class eWriteResult { Written, CannotCreate, WriteFailed };

// The temporary file is opened CreateNew after whatever had its name is removed (a stale copy,
// or a link planted to make the save write elsewhere), so the bytes only ever reach a file this
// save made. The overwrite in place refuses a link at the name as well. `why` says what the
// system refused.
eWriteResult WriteWhole(const std::string& fileName, plat::FileOpen how, const void* data, size_t size,
                        std::string& why, plat::FileReaders readers, const std::string& modeOf) {
    if (how == plat::FileOpen::CreateNew) plat::RemoveFileEntry(fileName);  // a failure shows in the open
    std::FILE* file = plat::OpenFileForWriting(fileName, how, &why, readers, modeOf);
    if (!file) return eWriteResult::CannotCreate;
    if (!why.empty()) {
        LogEvent("save %s: %s", fileName.c_str(), why.c_str());
        why.clear();
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fflush and fclose report the write errors that buffering hid, a full disk among them.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? eWriteResult::Written : eWriteResult::WriteFailed;
}

}  // namespace

bool WriteFileSafely(const std::string& fileName, const void* data, size_t size, plat::FileReaders readers) {
    const std::string tempName = fileName + ".tmp";
    std::error_code error;
    std::string why;
    switch (WriteWhole(tempName, plat::FileOpen::CreateNew, data, size, why, readers, fileName)) {
    case eWriteResult::Written:
        std::filesystem::rename(tempName, fileName, error);
        if (!error) return true;
        // Windows, with the file held open by another program.
        LogEvent("save %s: the rename over it was refused (%s), written in place", fileName.c_str(),
                 error.message().c_str());
        plat::RemoveFileEntry(tempName);
        break;
    case eWriteResult::CannotCreate:  // a folder whose files are writable but that takes no new entry
        LogEvent("save %s: cannot create %s (%s), written in place", fileName.c_str(), tempName.c_str(), why.c_str());
        break;
    case eWriteResult::WriteFailed:
        // A full disk, most likely: writing the file itself would lose the old one as well.
        LogEvent("save %s failed: writing %s failed (a full disk?), the old file is kept", fileName.c_str(),
                 tempName.c_str());
        plat::RemoveFileEntry(tempName);
        return false;
    }
    // No swap possible: the file is written in place, as a plain save would, rather than never.
    why.clear();
    if (WriteWhole(fileName, plat::FileOpen::Truncate, data, size, why, readers, {}) == eWriteResult::Written)
        return true;
    LogEvent("save %s failed: it cannot be written in place either (%s)", fileName.c_str(),
             why.empty() ? "a write failed" : why.c_str());
    return false;
}

long ReadFileHead(const std::string& fileName, void* buffer, size_t maxBytes) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return -1;
    const size_t got = maxBytes == 0 ? 0 : std::fread(buffer, 1, maxBytes, file);
    std::fclose(file);
    return static_cast<long>(got);
}
