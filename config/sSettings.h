// The three settings read from kestrava.ini in the current directory (a missing file or key
// means the default, which matches the development server).
#pragma once

#include <string>  // Required for: std::string

#include "data/sDataUnit.h"  // Required for: kDefaultScrambleKey

struct sAppSettings {
    std::string ServerAddress = "127.0.0.1";        // IPv4, dotted decimal; the port is always 443
    std::string ScrambleKey = kDefaultScrambleKey;  // 21 letters and digits
    // 36 hexadecimal digits: the salt scrambled twice with the default key (see docs/settings.md).
    std::string LoginSalt = "7A7345016C430C755D0D66320C154B077E48";
};

const sAppSettings& AppSettings();
// Reads "key = value" lines ('#' starts a comment); unknown keys, malformed lines and values
// of the wrong form (not dotted IPv4, not 21 letters and digits, not 36 hexadecimal digits) are ignored.
sAppSettings ParseAppSettings(const std::string& text);
// Both hand the scramble key to the scrambler (SetScrambleKey), so it always uses these settings' key.
void LoadAppSettings(const std::string& fileName = "kestrava.ini");
void SetAppSettingsForTest(const sAppSettings& settings);
// The login salt in clear: UnscrambleText applied twice to LoginSalt. The client and the
// development server both call this, so they always agree.
std::string LoginSaltPlain();
