// client.bin (the 68-byte ClientSettings record) and alliances.bin (the 500 alliance entries).
// Both are one fixed record with no header; a short file loads the fields or entries it holds
// whole and leaves the rest at their defaults.
#include "game/sGameUnit.h"

#include <cstddef>   // Required for: offsetof
#include <cstring>   // Required for: std::memcpy
#include <iterator>  // Required for: std::data

#include "data/sDataUnit.h"
#include "data/sLog.h"
#include "game/sSafeFile.h"
#include "game/sWorldModel.h"

namespace {

constexpr const char* kSettingsFile = "client.bin";
constexpr const char* kAlliancesFile = "alliances.bin";
constexpr size_t kAlliancesBytes = sizeof(sAllianceRec) * kAllianceCount;
static_assert(kAlliancesBytes == 16000);
// Entries 1..500 lie back to back, so the table is one block in memory as in the file.
static_assert(sizeof(MapTables.Alliances) == sizeof(sAllianceRec) * (kAllianceCount + 1));

// Copies the field at [offset, offset + width) from the bytes read, only if all of it was there.
template <class Field>
void LoadWholeField(Field& field, size_t offset, const unsigned char* bytes, long got) {
    if (got >= 0 && offset + sizeof(Field) <= static_cast<size_t>(got))
        std::memcpy(&field, bytes + offset, sizeof(Field));
}

}  // namespace

void LoadAlliances() {
    LockGuard guard(MapLock);
    unsigned char bytes[kAlliancesBytes];
    const long got = ReadFileHead(kAlliancesFile, bytes, sizeof bytes);
    if (got < 0)
        LogEvent("load %s: not there or not readable, no alliances known", kAlliancesFile);
    else if (got < static_cast<long>(sizeof bytes))
        LogEvent("load %s: %ld of %zu bytes, the entries past them left empty", kAlliancesFile, got, sizeof bytes);
    if (got <= 0) return;
    const size_t whole = static_cast<size_t>(got) / sizeof(sAllianceRec) * sizeof(sAllianceRec);
    std::memcpy(std::data(MapTables.Alliances) + 1, bytes, whole);  // std::data: an access the lock check sees
}

void SaveAlliances() {
    LockGuard guard(MapLock);
    WriteFileSafely(kAlliancesFile, std::data(MapTables.Alliances) + 1, kAlliancesBytes);
}

void LoadSettings() {
    LoadAlliances();

    unsigned char bytes[sizeof(ClientSettingsRec)] = {};
    const long got = ReadFileHead(kSettingsFile, bytes, sizeof bytes);
    if (got < 0)
        LogEvent("load %s: not there or not readable, defaults kept", kSettingsFile);
    else if (got < static_cast<long>(sizeof bytes))
        LogEvent("load %s: %ld of %zu bytes, the fields past them keep their defaults", kSettingsFile, got,
                 sizeof bytes);
    if (got < 0) return;
    ClientSettingsRec& rec = ClientSettings;
    LoadWholeField(rec.MapDay, offsetof(ClientSettingsRec, MapDay), bytes, got);
    LoadWholeField(rec.LoginText, offsetof(ClientSettingsRec, LoginText), bytes, got);
    LoadWholeField(rec.PasswordText, offsetof(ClientSettingsRec, PasswordText), bytes, got);
    LoadWholeField(rec.Pad63, offsetof(ClientSettingsRec, Pad63), bytes, got);
    LoadWholeField(rec.SavePassword, offsetof(ClientSettingsRec, SavePassword), bytes, got);
    {
        LockGuard guard(MapLock);
        MapTables.MapDay = rec.MapDay;
    }
    if (!rec.LoginText.Empty()) PlayerLogin = UnscrambleText(rec.LoginText.Str());
    if (!rec.PasswordText.Empty()) PlayerPassword = UnscrambleText(rec.PasswordText.Str());
}

void SaveSettings() {
    SaveAlliances();

    // A fresh record, so the bytes after each string's length are zero; only the padding byte is
    // carried over as it was read.
    ClientSettingsRec rec;
    rec.Pad63 = ClientSettings.Pad63;
    rec.SavePassword = ClientSettings.SavePassword;
    {
        LockGuard guard(MapLock);
        rec.MapDay = MapTables.MapDay;
    }
    rec.LoginText.Assign(ScrambleText(PlayerLogin));  // Assign cuts to the 30 characters of the field
    if (rec.SavePassword != 0) rec.PasswordText.Assign(ScrambleText(PlayerPassword));
    ClientSettings = rec;
    WriteFileSafely(kSettingsFile, &rec, sizeof rec, plat::FileReaders::OwnerOnly);  // the login, maybe the password
}
