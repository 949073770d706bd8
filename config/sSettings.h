// The settings read from kestrava.ini in the current directory (a missing file or key means the
// default, which matches the development server).
#pragma once

#include <string>  // Required for: std::string

#include "data/sDataUnit.h"  // Required for: kDefaultScrambleKey

struct sAppSettings {
    // Dotted IPv4 or a host name, resolved by the socket thread at each connect; the port is always 443.
    std::string ServerAddress = "127.0.0.1";
    std::string ScrambleKey = kDefaultScrambleKey;  // 21 letters and digits
    // 36 hexadecimal digits: the salt scrambled twice with the default key (see docs/settings.md).
    std::string LoginSalt = "7A7345016C430C755D0D66320C154B077E48";
    // The client's own waits, in seconds: for the connection to be made, for any answer to its
    // login, and for the next byte of a map download it asked for. One that runs out ends the
    // connection as lost. A connection on which the client waits for nothing is never cut.
    int ConnectTimeout = 15;
    int LoginTimeout = 30;
    int DownloadTimeout = 60;
};
constexpr int kLongestTimeout = 3600;  // the waits take 1 to this many seconds

const sAppSettings& AppSettings();
// Reads "key = value" lines ('#' starts a comment); unknown keys, malformed lines and values
// of the wrong form (not dotted IPv4 nor a host name, not 21 letters and digits, not 36 hexadecimal
// digits, not a whole number of seconds from 1 to kLongestTimeout) are ignored, each with a log line.
sAppSettings ParseAppSettings(const std::string& text);
// Both hand the scramble key to the scrambler (SetScrambleKey), so it always uses these settings' key.
void LoadAppSettings(const std::string& fileName = "kestrava.ini");
void SetAppSettingsForTest(const sAppSettings& settings);
// The login salt in clear: UnscrambleText applied twice to LoginSalt. The client and the
// development server both call this, so they always agree.
std::string LoginSaltPlain();
