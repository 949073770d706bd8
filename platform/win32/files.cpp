// The file calls of platform/files.h on Windows: CreateFileW with CREATE_NEW for a new file, and
// FILE_FLAG_OPEN_REPARSE_POINT so that a symbolic link is opened as itself and then refused.
// Pairs with platform/files.h; names are Windows-1251 bytes, widened here.
// Supports: plain files. Does not check the folders on the way, nor hard links.
#include <windows.h>  // Required for: CreateFileW, GetFileInformationByHandle, DeleteFileW, MoveFileExW
#include <fcntl.h>    // Required for: _O_APPEND, _O_WRONLY, _O_BINARY
#include <io.h>       // Required for: _open_osfhandle

#include <cstdio>  // Required for: _fdopen

#include "platform/files.h"
#include "platform/win32/win32_state.h"

namespace plat {

namespace {

void SayWhy(std::string* why, const char* what, DWORD error) {
    if (why == nullptr) return;
    *why = std::string(what) + " (error " + std::to_string(error) + ")";
}

std::wstring FinalPath(HANDLE handle) {
    std::wstring path(1024, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    path.resize(length < path.size() ? length : 0);
    return path;
}

// Whether the handle is the file at `name` itself, not one a link led to. Wine shows a Unix
// symbolic link as the plain file it points to (no reparse point), but names the target in the
// handle's final path; on Windows the reparse point is refused before this.
bool IsOwnName(HANDLE handle, const std::wstring& name) {
    const size_t slash = name.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : name.substr(0, slash + 1);
    const std::wstring leaf = slash == std::wstring::npos ? name : name.substr(slash + 1);
    HANDLE dir =
        CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    std::wstring expected = FinalPath(dir);
    CloseHandle(dir);
    if (expected.empty()) return false;
    if (expected.back() != L'\\') expected += L'\\';
    expected += leaf;
    const std::wstring actual = FinalPath(handle);
    return !actual.empty() && CompareStringOrdinal(actual.c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

// readers and modeOf: the folder's access list decides who reads a file here.
std::FILE* OpenFileForWriting(const std::string& path, FileOpen how, std::string* why, FileReaders,
                              const std::string&) {
    const std::wstring name = win32::Widen1251(path);
    const DWORD access = how == FileOpen::Append ? FILE_APPEND_DATA : GENERIC_WRITE;
    // The log may be read and renamed by another copy of the program while this one holds it.
    const DWORD share =
        how == FileOpen::CreateNew ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD disposition = how == FileOpen::CreateNew ? CREATE_NEW : OPEN_ALWAYS;
    HANDLE handle = CreateFileW(name.c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SayWhy(why, "CreateFileW failed", GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) || GetFileType(handle) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        SayWhy(why, "a symbolic link or not a plain file", ERROR_INVALID_PARAMETER);
        CloseHandle(handle);
        return nullptr;
    }
    if (!IsOwnName(handle, name)) {
        SayWhy(why, "opened through a link to another file", ERROR_INVALID_PARAMETER);
        CloseHandle(handle);
        return nullptr;
    }
    // Emptied only now that it is known to be a plain file of our own name.
    if (how == FileOpen::Truncate && !SetEndOfFile(handle)) {
        SayWhy(why, "cannot empty it", GetLastError());
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                   _O_WRONLY | _O_BINARY | (how == FileOpen::Append ? _O_APPEND : 0));
    if (fd < 0) {
        SayWhy(why, "_open_osfhandle failed", ERROR_TOO_MANY_OPEN_FILES);
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, how == FileOpen::Append ? "ab" : "wb");
    if (file == nullptr) {
        SayWhy(why, "_fdopen failed", ERROR_TOO_MANY_OPEN_FILES);
        _close(fd);
    }
    return file;
}

bool RemoveFileEntry(const std::string& path) {
    const std::wstring name = win32::Widen1251(path);
    HANDLE handle =
        CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool reparse =
        GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const bool own = IsOwnName(handle, name);
    CloseHandle(handle);
    // A link that the system follows even to delete it (Wine with a Unix link): deleting the name
    // would delete what it points to, so it stays.
    if (!reparse && !own) return false;
    if (DeleteFileW(name.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool ReplaceFileEntry(const std::string& from, const std::string& to, std::string* why) {
    if (MoveFileExW(win32::Widen1251(from).c_str(), win32::Widen1251(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    SayWhy(why, "MoveFileExW failed", GetLastError());
    return false;
}

}  // namespace plat
