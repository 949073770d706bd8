// The three settings read from kestrava.ini in the current directory (a missing file or key
// means the default, which matches the development server).
#pragma once

#include <string>  // Required for: std::string

struct sAppSettings {
    std::string ServerAddress = "127.0.0.1";          // IPv4, dotted decimal; the port is always 443
    std::string ScrambleKey = "K7q2Xv9Lm4Rt8Wz1Np6Ys";  // 21 characters
    std::string LoginSalt = "";                        // 36 hexadecimal digits, scrambled twice
};

const sAppSettings& AppSettings();
// Reads "key = value" lines; unknown keys and malformed lines are ignored.
sAppSettings ParseAppSettings(const std::string& text);
void LoadAppSettings(const std::string& fileName = "kestrava.ini");
void SetAppSettingsForTest(const sAppSettings& settings);
