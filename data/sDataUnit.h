// Data utilities: field splitter, month-relative time stamp, MD5, text scrambler, payload
// inflating, the Numbers rounding rule and the bitmap loaders.
#pragma once

#include <cstdint>      // Required for: fixed-width integers
#include <functional>   // Required for: std::function (injectable clock)
#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view (SplitFirstFields)
#include <vector>       // Required for: std::vector

// ---- Field splitter ----
// Items[0] holds Count as decimal text; Items[1..Count] are the fields (possibly empty).
using TSepArr = std::vector<std::string>;
struct TSepRec {
    TSepArr Items;
    int32_t Count = 0;
};
void SplitBySeparator(const std::string& text, char separator, TSepRec& result);
// The first `keep` fields only, as SplitBySeparator gives them (Count at most keep): the fields
// after those a parser reads are neither copied nor counted, so a record of millions of empty
// fields costs one look at its bytes.
void SplitFirstFields(std::string_view record, char separator, int keep, TSepRec& fields);

// ---- Time stamp: seconds since the start of the current calendar month, local clock ----
struct LocalClockReading {
    int day = 1;  // 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int year = 0, month = 0;  // month 1..12: the log's dates, the month change; last, so a test's clock may omit them
};
using LocalClock = std::function<LocalClockReading()>;
void SetLocalClock(LocalClock clock);  // tests fix the date and time; an empty function restores the real clock
LocalClockReading ReadLocalClock();
float TimeStamp();
float TimeStamp(const LocalClockReading& reading);  // the same value from one reading of the clock
int DayOfMonth();                                   // 1..31 from the same clock
// 28..31: the length of the month before the reading's; 31 when the reading names no month.
int DaysInPreviousMonth(const LocalClockReading& reading);
// A stored time (a TimeStamp, taken at the TimeStamp storedAt) as a TimeStamp of now's month. The
// clock restarts at every month change, so a time stored before the change lies a month too far
// ahead; it is moved back by the length of the month that ended, and differences with now count
// across the boundary. Only one change is bridged.
double StampInThisMonth(double stamp, double storedAt, const LocalClockReading& now);

// Real to integer: nearest, ties to the even neighbour (never std::round).
int32_t RoundEven(double value);

// ---- MD5: upper-case hexadecimal of the 16 digest bytes ----
void MD5String(const std::string& text, std::string& result);
std::string MD5String(const std::string& text);

// ---- Scrambler and zlib payloads ----
// The key both directions use: kDefaultScrambleKey until SetScrambleKey names another (the
// settings reader does, whenever it reads the settings file). Set before the threads start.
constexpr char kDefaultScrambleKey[] = "K7q2Xv9Lm4Rt8Wz1Np6Ys";  // 21 letters and digits
void SetScrambleKey(const std::string& key);
void ScrambleText(const std::string& text, std::string& result);
void UnscrambleText(const std::string& text, std::string& result);
std::string ScrambleText(const std::string& text);
std::string UnscrambleText(const std::string& text);
// Inflates one complete zlib stream; bytes after its end are ignored. Any failure gives empty text,
// and so does output above kInflateCap: a full 65,535-star map is under 2 MB of text, so a payload
// that inflates past 64 MiB is a memory-exhaustion attack from the wire, not data.
constexpr size_t kInflateCap = 64u << 20;
void InflatePayload(const std::string& payload, std::string& result);
std::string InflatePayload(const std::string& payload);
// The same, saying why nothing came out, for the log line of the message that carried it. An
// empty payload is no stream at all: lists the server has nothing for may come that way.
enum class eInflate : uint8_t { Inflated, NoPayload, Corrupt, PastCap, OutOfMemory };
// cap: the most text the caller can need (at most kInflateCap); a stream that would give more is
// refused (PastCap) before more than cap bytes are held.
eInflate InflatePayloadChecked(const std::string& payload, std::string& result, size_t cap = kInflateCap);
const char* InflateFailureText(eInflate failure);  // "" for Inflated and NoPayload

// ---- Bitmap loaders: 24-bit uncompressed BMP to RGBA, bottom row first as in the file ----
// Return an empty buffer when the file is not a usable picture (width and height untouched).
std::vector<uint8_t> LoadBitmapKeyed(const std::string& fileName, int& width, int& height);
std::vector<uint8_t> LoadBitmapLuminance(const std::string& fileName, int& width, int& height);
