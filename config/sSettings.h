// The settings read from kestrava.ini in the current directory (a missing file or key means the
// default, which matches the development server). Each setting is one row of sSettingRows.h: its
// member here, its parse, range, refusal and documentation all come from that row.
#pragma once

#include <span>    // Required for: std::span (the rows)
#include <string>  // Required for: std::string

#include "config/sSettingRows.h"
#include "data/sDataUnit.h"  // Required for: kDefaultScrambleKey

constexpr int kLongestTimeout = 3600;  // the waits take 1 to this many seconds

// The client's own waits (connect_timeout, login_timeout, download_timeout) each end the
// connection as lost when they run out; no request has one of its own (the link's other ends are
// in net/sLinkWatch.h and net/sNetTread.h).
struct sAppSettings {
#define KESTRAVA_TEXT_MEMBER(key, member, value, ...) std::string member = value;
#define KESTRAVA_WHOLE_MEMBER(key, member, value, ...) int member = value;
    KESTRAVA_SETTING_ROWS(KESTRAVA_TEXT_MEMBER, KESTRAVA_TEXT_MEMBER, KESTRAVA_WHOLE_MEMBER)
#undef KESTRAVA_TEXT_MEMBER
#undef KESTRAVA_WHOLE_MEMBER
    bool operator==(const sAppSettings&) const = default;
};

enum class eSettingKind { Text, Secret, Whole };

// One row as the program reads it back: what the parse, the docs' table and the tests walk.
struct sSettingRow {
    const char* Key = nullptr;
    eSettingKind Kind = eSettingKind::Text;
    const char* Form = nullptr;      // Text, Secret: as the docs say it (a Whole row's is made from its range)
    const char* Refusal = nullptr;   // Text, Secret: what a refused value "is"
    const char* Fallback = nullptr;  // Secret: what is used instead, named without its value
    int Least = 0, Most = 0;         // Whole
    const char* Unit = nullptr;      // Whole
    const char* Help = nullptr;
    bool (*Accepts)(const std::string& value) = nullptr;
    std::string (*Read)(const sAppSettings& settings) = nullptr;                // as the file writes it
    void (*Write)(sAppSettings& settings, const std::string& value) = nullptr;  // a value it accepts
};
std::span<const sSettingRow> SettingRows();
std::string SettingForm(const sSettingRow& row);  // the docs' "Form" column
std::string SettingsDocTable();                   // docs/settings.md's table, heading included

const sAppSettings& AppSettings();
// Reads "key = value" lines ('#' starts a comment); unknown keys, malformed lines and values a row
// does not accept are ignored, each with a log line.
sAppSettings ParseAppSettings(const std::string& text);
// Both hand the scramble key to the scrambler (SetScrambleKey), so it always uses these settings' key.
void LoadAppSettings(const std::string& fileName = "kestrava.ini");
void SetAppSettingsForTest(const sAppSettings& settings);
// The login salt in clear: UnscrambleText applied twice to LoginSalt. The client and the
// development server both call this, so they always agree.
std::string LoginSaltPlain();
