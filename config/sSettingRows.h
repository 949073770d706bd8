// The settings of kestrava.ini, one row each. Pairs with sSettings.h, which makes the members of
// sAppSettings from the rows, and sSettings.cpp, which makes the parse, the range checks, the log
// line of each refusal and the table of docs/settings.md from them; a test holds the README,
// docs/settings.md and packaging/kestrava.ini to the rows' keys and defaults.
//
// Three kinds of row, each a macro of the list below:
//   TEXT(key, Member, default, accepts, form, refusal, help)
//       a text; accepts(value) says whether the value has the form. Refused, the log line names the
//       value: `server "x" is <refusal>; <the value in force> is used`.
//   SECRET(key, Member, default, accepts, form, refusal, fallback, help)
//       a text whose value never reaches the log: `scramble_key is <refusal>; <fallback> is used`.
//   WHOLE(key, Member, default, least, most, unit, help)
//       a whole number from least to most, decimal digits only; its form in the docs and its
//       refusal are said in the unit: `connect_timeout "0" is not a whole number of seconds from 1
//       to 3600; 15 is used`.
// form: the docs' "Form" column; help: its "Meaning" column, one line. A row's key is its name in
// the file, its Member the field of sAppSettings, its default what a missing key or a refused value
// means (the development server's defaults match these).
#pragma once

// clang-format off
#define KESTRAVA_SETTING_ROWS(TEXT, SECRET, WHOLE)                                                                     \
    TEXT(server, ServerAddress, "127.0.0.1", IsServer,                                                                 \
         "a dotted IPv4 address (four decimal parts 0..255 without leading zeros), or a host name (labels of letters, "\
         "digits and hyphens, 1 to 63 long, no hyphen at either end, joined by dots; not digits and dots alone)",      \
         "neither a dotted IPv4 address nor a host name",                                                              \
         "The game server; the port is always 443. A name is resolved to its first IPv4 address by the system's "      \
         "resolver, on the socket thread, at each connect; the log says what it became.")                              \
    SECRET(scramble_key, ScrambleKey, kDefaultScrambleKey, IsScrambleKey,                                              \
           "exactly 21 letters and digits",                                                                            \
           "not 21 letters and digits", "the default key",                                                             \
           "Key of the text scrambler. Changing it makes existing `client.bin` files unreadable (the saved login and " \
           "password come back empty or garbled).")                                                                    \
    SECRET(login_salt, LoginSalt, "7A7345016C430C755D0D66320C154B077E48", IsStoredSalt,                                \
           "exactly 36 hexadecimal digits",                                                                            \
           "not 36 hexadecimal digits", "the default salt",                                                            \
           "The login salt, scrambled twice. The salt itself is the result of unscrambling this text twice with the "  \
           "scramble key (`LoginSaltPlain()`); the default gives the 9-character salt `Vt4kQ9rZe` with the default "   \
           "key.")                                                                                                     \
    WHOLE(connect_timeout, ConnectTimeout, 15, 1, kLongestTimeout, "seconds",                                          \
          "How long a connect may take (resolving the name included, as far as the resolver lets itself be cut "       \
          "short). Then the port-443 box, as for a refused connection.")                                               \
    WHOLE(login_timeout, LoginTimeout, 30, 1, kLongestTimeout, "seconds",                                              \
          "How long the client waits for an answer of the server during the login: to the login request (the "         \
          "challenge), then to the reply (the verdict). Past it the connection ends as a lost one: one box, the "      \
          "login form back. Once the first verdict came, a challenge that comes again is answered and waits for "      \
          "nothing.")                                                                                                  \
    WHOLE(download_timeout, DownloadTimeout, 60, 1, kLongestTimeout, "seconds",                                        \
          "How long a running map download may go without a byte of its chunks (other messages do not count), "        \
          "from its first byte on: the server may take its time to start one (it may allow one map a day), and the "   \
          "map stays the player's meanwhile. Past it the connection ends as a lost one.")
// clang-format on
