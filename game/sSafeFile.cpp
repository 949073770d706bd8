// Safe whole-file writes: temporary file in the same folder, then a rename over the old one.
#include "game/sSafeFile.h"

#include <cstdio>        // Required for: std::fopen, std::fwrite, std::fread, std::fclose
#include <filesystem>    // Required for: std::filesystem::rename (replaces an existing file on Windows too)
#include <system_error>  // Required for: std::error_code

bool WriteFileSafely(const std::string& fileName, const void* data, size_t size)
{
    const std::string tempName = fileName + ".tmp";
    std::FILE* file = std::fopen(tempName.c_str(), "wb");
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fflush and fclose report the write errors that buffering hid, a full disk among them.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    if (ok) {
        std::filesystem::rename(tempName, fileName, error);
        ok = !error;
    }
    if (!ok) std::filesystem::remove(tempName, error);
    return ok;
}

long ReadFileHead(const std::string& fileName, void* buffer, size_t maxBytes)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return -1;
    const size_t got = maxBytes == 0 ? 0 : std::fread(buffer, 1, maxBytes, file);
    std::fclose(file);
    return static_cast<long>(got);
}
