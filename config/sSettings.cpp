// The three deployment settings, read from a small "key = value" text file. Pairs with sSettings.h.
#include "config/sSettings.h"

#include <cctype>   // Required for: std::isspace
#include <fstream>  // Required for: std::ifstream
#include <sstream>  // Required for: std::istringstream, std::ostringstream

#include "data/sDataUnit.h"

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
bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool AllOf(const std::string& s, bool (*test)(char)) {
    for (char c : s)
        if (!test(c)) return false;
    return true;
}

// The only writer of the settings: the scrambler always gets the key they name.
void UseAppSettings(const sAppSettings& settings) {
    currentSettings = settings;
    SetScrambleKey(currentSettings.ScrambleKey);
}

}  // namespace

const sAppSettings& AppSettings() { return currentSettings; }

sAppSettings ParseAppSettings(const std::string& text) {
    sAppSettings settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // None of the values can contain '#', so it may start a comment anywhere on the line.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "server" && IsDottedIPv4(value))
            settings.ServerAddress = value;
        else if (key == "scramble_key" && value.size() == 21 && AllOf(value, IsLetterOrDigit))
            settings.ScrambleKey = value;
        else if (key == "login_salt" && value.size() == 36 && AllOf(value, IsHexDigit))
            settings.LoginSalt = value;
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
