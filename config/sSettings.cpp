// The deployment settings and the client's waits, read from a small "key = value" text file.
// Pairs with sSettings.h.
#include "config/sSettings.h"

#include <cctype>   // Required for: std::isspace
#include <fstream>  // Required for: std::ifstream
#include <sstream>  // Required for: std::istringstream, std::ostringstream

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

bool IsServer(const std::string& s) { return IsDottedIPv4(s) || IsHostName(s); }

// A whole number of seconds from 1 to kLongestTimeout, decimal digits only.
bool ParseSeconds(const std::string& s, int& seconds) {
    if (s.empty() || s.size() > 5) return false;
    int value = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kLongestTimeout) return false;
    seconds = value;
    return true;
}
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
        // The secrets' values never reach the log, only that they were refused.
        if (key == "server") {
            if (IsServer(value))
                settings.ServerAddress = value;
            else
                LogEvent("settings: line %d: server \"%s\" is neither a dotted IPv4 address nor a host name; "
                         "%s is used",
                         number, value.c_str(), settings.ServerAddress.c_str());
        } else if (key == "scramble_key") {
            if (value.size() == 21 && AllOf(value, IsLetterOrDigit))
                settings.ScrambleKey = value;
            else
                LogEvent("settings: line %d: scramble_key is not 21 letters and digits; the default key is used",
                         number);
        } else if (key == "login_salt") {
            if (value.size() == 36 && AllOf(value, IsHexDigit))
                settings.LoginSalt = value;
            else
                LogEvent("settings: line %d: login_salt is not 36 hexadecimal digits; the default salt is used",
                         number);
        } else if (key == "connect_timeout" || key == "login_timeout" || key == "download_timeout") {
            int& seconds = key == "connect_timeout" ? settings.ConnectTimeout
                           : key == "login_timeout" ? settings.LoginTimeout
                                                    : settings.DownloadTimeout;
            if (!ParseSeconds(value, seconds))
                LogEvent("settings: line %d: %s \"%s\" is not a whole number of seconds from 1 to %d; %d is used",
                         number, key.c_str(), value.c_str(), kLongestTimeout, seconds);
        } else {
            LogEvent("settings: line %d: unknown key \"%s\" is ignored", number, key.c_str());
        }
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
