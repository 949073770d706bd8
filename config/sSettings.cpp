// The deployment settings and the client's waits, read from a small "key = value" text file: the
// rows of sSettingRows.h made into the parse, the refusals' log lines and the docs' table. Pairs
// with sSettings.h.
#include "config/sSettings.h"

#include <cctype>   // Required for: std::isspace
#include <fstream>  // Required for: std::ifstream
#include <sstream>  // Required for: std::istringstream, std::ostringstream
#include <string>   // Required for: std::to_string

#include "data/sDataUnit.h"
#include "data/sLog.h"  // Required for: LogEvent (each value that is refused)

namespace {

sAppSettings currentSettings;

std::string Trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

bool IsDottedIPv4(const std::string& s) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 4) {
            value = value * 10 + (s[i] - '0');
            ++i;
            ++digits;
        }
        // A leading zero is refused: Winsock reads such a part as octal and POSIX refuses it, so
        // the two builds would disagree about the address.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && s[i - digits] == '0')) return false;
        ++parts;
        if (i == s.size()) return parts == 4;
        if (s[i] != '.' || parts == 4) return false;
        ++i;
    }
}

// ASCII only, whatever the C locale says.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDigitOrDot(char c) { return IsDigit(c) || c == '.'; }
bool IsHostChar(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
}

// Labels of letters, digits and hyphens (1 to 63, no hyphen at either end) joined by dots. Digits
// and dots alone are an address, never a name: a resolver reads "127.1" as 127.0.0.1.
bool IsHostName(const std::string& s) {
    if (s.empty() || s.size() > 253) return false;
    size_t begin = 0;
    while (true) {
        size_t end = s.find('.', begin);
        if (end == std::string::npos) end = s.size();
        const size_t length = end - begin;
        if (length == 0 || length > 63 || s[begin] == '-' || s[end - 1] == '-') return false;
        if (end == s.size()) break;
        begin = end + 1;
    }
    for (char c : s)
        if (!IsHostChar(c)) return false;
    for (char c : s)
        if (!IsDigitOrDot(c)) return true;
    return false;
}

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool AllOf(const std::string& s, bool (*test)(char)) {
    for (char c : s)
        if (!test(c)) return false;
    return true;
}

bool IsServer(const std::string& s) { return IsDottedIPv4(s) || IsHostName(s); }
bool IsScrambleKey(const std::string& s) { return s.size() == 21 && AllOf(s, IsLetterOrDigit); }
bool IsStoredSalt(const std::string& s) { return s.size() == 36 && AllOf(s, IsHexDigit); }

int DecimalDigits(int value) {
    int digits = 1;
    while (value >= 10) value /= 10, ++digits;
    return digits;
}

// Decimal digits only, from least to most. One digit more than the largest value has is read (a
// leading zero), no run of them: nothing long enough to overflow.
bool ParseWhole(const std::string& s, int least, int most, int& number) {
    if (s.empty() || static_cast<int>(s.size()) > DecimalDigits(most) + 1) return false;
    int value = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value < least || value > most) return false;
    number = value;
    return true;
}

// clang-format off
#define KESTRAVA_TEXT_ROW(key, member, value, accepts, form, refusal, help)                                            \
    sSettingRow{.Key = #key, .Kind = eSettingKind::Text, .Form = form, .Refusal = refusal, .Help = help,               \
                .Accepts = accepts, .Read = [](const sAppSettings& s) { return s.member; },                            \
                .Write = [](sAppSettings& s, const std::string& v) { s.member = v; }},
#define KESTRAVA_SECRET_ROW(key, member, value, accepts, form, refusal, fallback, help)                                \
    sSettingRow{.Key = #key, .Kind = eSettingKind::Secret, .Form = form, .Refusal = refusal, .Fallback = fallback,     \
                .Help = help, .Accepts = accepts, .Read = [](const sAppSettings& s) { return s.member; },               \
                .Write = [](sAppSettings& s, const std::string& v) { s.member = v; }},
#define KESTRAVA_WHOLE_ROW(key, member, value, least, most, unit, help)                                                \
    sSettingRow{.Key = #key, .Kind = eSettingKind::Whole, .Least = least, .Most = most, .Unit = unit, .Help = help,    \
                .Accepts = [](const std::string& v) { int n = 0; return ParseWhole(v, least, most, n); },              \
                .Read = [](const sAppSettings& s) { return std::to_string(s.member); },                                \
                .Write = [](sAppSettings& s, const std::string& v) { ParseWhole(v, least, most, s.member); }},
// clang-format on
const sSettingRow kRows[] = {KESTRAVA_SETTING_ROWS(KESTRAVA_TEXT_ROW, KESTRAVA_SECRET_ROW, KESTRAVA_WHOLE_ROW)};
#undef KESTRAVA_TEXT_ROW
#undef KESTRAVA_SECRET_ROW
#undef KESTRAVA_WHOLE_ROW

const sSettingRow* FindRow(const std::string& key) {
    for (const sSettingRow& row : kRows)
        if (key == row.Key) return &row;
    return nullptr;
}

// The secrets' values never reach the log, only that they were refused; the others say the value
// refused and the one in force instead (the default, or what an earlier line set).
void LogRefusal(const sSettingRow& row, int number, const std::string& value, const sAppSettings& settings) {
    const std::string inForce = row.Read(settings);
    switch (row.Kind) {
    case eSettingKind::Text:
        LogEvent("settings: line %d: %s \"%s\" is %s; %s is used", number, row.Key, value.c_str(), row.Refusal,
                 inForce.c_str());
        break;
    case eSettingKind::Secret:
        LogEvent("settings: line %d: %s is %s; %s is used", number, row.Key, row.Refusal, row.Fallback);
        break;
    case eSettingKind::Whole:
        LogEvent("settings: line %d: %s \"%s\" is not a whole number of %s from %d to %d; %s is used", number, row.Key,
                 value.c_str(), row.Unit, row.Least, row.Most, inForce.c_str());
        break;
    }
}

// The only writer of the settings: the scrambler always gets the key they name.
void UseAppSettings(const sAppSettings& settings) {
    currentSettings = settings;
    SetScrambleKey(currentSettings.ScrambleKey);
}

}  // namespace

std::span<const sSettingRow> SettingRows() { return kRows; }

std::string SettingForm(const sSettingRow& row) {
    if (row.Kind != eSettingKind::Whole) return row.Form;
    return "whole " + std::string(row.Unit) + ", " + std::to_string(row.Least) + " to " + std::to_string(row.Most);
}

std::string SettingsDocTable() {
    const sAppSettings defaults;
    std::string table = "| Key | Form | Default | Meaning |\n|---|---|---|---|\n";
    for (const sSettingRow& row : kRows)
        table += "| `" + std::string(row.Key) + "` | " + SettingForm(row) + " | `" + row.Read(defaults) + "` | " +
                 row.Help + " |\n";
    return table;
}

const sAppSettings& AppSettings() { return currentSettings; }

sAppSettings ParseAppSettings(const std::string& text) {
    sAppSettings settings;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // None of the values can contain '#', so it may start a comment anywhere on the line.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (!Trim(line).empty()) LogEvent("settings: line %d is not \"key = value\" and is ignored", number);
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        const sSettingRow* row = FindRow(key);
        if (!row)
            LogEvent("settings: line %d: unknown key \"%s\" is ignored", number, key.c_str());
        else if (row->Accepts(value))
            row->Write(settings, value);
        else
            LogRefusal(*row, number, value, settings);
    }
    return settings;
}

void LoadAppSettings(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        UseAppSettings(sAppSettings());
        return;
    }
    std::ostringstream content;
    content << file.rdbuf();
    UseAppSettings(ParseAppSettings(content.str()));
}

void SetAppSettingsForTest(const sAppSettings& settings) { UseAppSettings(settings); }

std::string LoginSaltPlain() { return UnscrambleText(UnscrambleText(AppSettings().LoginSalt)); }
