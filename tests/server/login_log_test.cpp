// The client's log over real logins to kestrava-server with a scramble key and a salt of their
// own: the connection and each result are there, and no secret is, in any form it takes.
#include <gtest/gtest.h>

#include <algorithm>  // Required for: std::transform
#include <cctype>     // Required for: std::tolower
#include <mutex>      // Required for: the challenges seen
#include <string>     // Required for: std::string
#include <vector>     // Required for: the secrets

#include "config/sSettings.h"
#include "data/sDataUnit.h"
#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "net/sDispatch.h"
#include "net/sNetTread.h"
#include "platform/offscreen/offscreen.h"
#include "support/server_process.h"
#include "support/test_log.h"

namespace login_log_test {

using servertest::ServerProcess;

constexpr char kKey[] = "Q8w3Er5Ty7Ui9Op2As4Df";
constexpr char kPlainSalt[] = "Pq7Zx2Mw9";

// The settings of both ends: the key, and the salt scrambled twice with it, as the file keeps it.
std::string Settings() {
    SetScrambleKey(kKey);
    const std::string stored = ScrambleText(ScrambleText(kPlainSalt));
    SetScrambleKey(kDefaultScrambleKey);
    return std::string("scramble_key = ") + kKey + "\nlogin_salt = " + stored + "\n";
}

class ClientLoginLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(log.Opened());
        ASSERT_NE(server.Port(), 0);
        offscreen::Reset();
        SetAppSettingsForTest(ParseAppSettings(Settings()));
        ASSERT_EQ(AppSettings().ScrambleKey, kKey);
        ASSERT_EQ(LoginSaltPlain(), kPlainSalt);
        SetServerPortForTest(server.Port());
        // Each challenge is kept, so the digest the client made from it can be looked for.
        SetDeliverHookForTest([this](uint8_t type, uint8_t subtype, const std::string& payload) {
            if (type == 1 && subtype == 1) {
                std::lock_guard<std::mutex> guard(challengeLock);
                challenges.push_back(payload);
            }
            ProcessServerMessage(type, subtype, payload);
        });
        LockGuard guard(MapLock);
        MapTables.Stars.assign(3, sStarRec{});  // a table is held: acceptance asks for the data, not the map
    }
    void TearDown() override {
        EXPECT_TRUE(nettest::EndLinkAndResetState());
        SetAppSettingsForTest(sAppSettings{});
        LockGuard guard(MapLock);
        MapTables.Stars.clear();
    }
    void LogInAndWait(const std::string& login, const std::string& password, const std::string& serverLine) {
        PlayerLogin = login;
        PlayerPassword = password;
        ScreenMode = eScreenMode::Connecting;
        BusyState = eBusyState::LoggingIn;
        StartSocketThread();
        ASSERT_TRUE(server.WaitForLine(serverLine)) << serverLine;
    }
    static bool WaitForLogLine(const testsupport::TestLog& log, const std::string& text) {
        return nettest::WaitUntil([&] { return log.Text().find(text) != std::string::npos; });
    }

    testsupport::TestLog log{"login"};
    ServerProcess server{{"--keepalive-ms", "600000"}, Settings()};
    std::mutex challengeLock;
    std::vector<std::string> challenges;
};

TEST_F(ClientLoginLog, LoginsAreLoggedAndNoSecretReachesTheFile) {
    const std::string right = "Secret", wrong = "Wr0ngHorse";
    LogInAndWait("demo", right, "login ok demo");
    ASSERT_TRUE(WaitForLogLine(log, "login accepted"));
    ASSERT_TRUE(StopSocketThread());
    ResetSocketThreadForTest();
    LogInAndWait("demo", wrong, "refuse 1,4 demo");
    ASSERT_TRUE(WaitForLogLine(log, "login refused: wrong digest"));
    ASSERT_TRUE(WaitForLogLine(log, "connection lost: closed by the client after the server's last word"));

    const std::string text = log.Text();
    for (const char* event : {"connecting to 127.0.0.1:", "connected to 127.0.0.1:", "login: challenge answered"})
        EXPECT_NE(text.find(event), std::string::npos) << event << "\n" << text;

    // Every form a secret takes in the client: as typed, scrambled as client.bin keeps it, the
    // salt as the settings hold it and in the clear, the key, and each digest in either case.
    std::vector<std::string> secrets{right,
                                     wrong,
                                     ScrambleText(right),
                                     ScrambleText(wrong),
                                     AppSettings().LoginSalt,
                                     LoginSaltPlain(),
                                     AppSettings().ScrambleKey};
    {
        std::lock_guard<std::mutex> guard(challengeLock);
        ASSERT_EQ(challenges.size(), 2u);
        for (const std::string& challenge : challenges)
            for (const std::string& password : {right, wrong}) {
                std::string digest = MD5String(password + ":demo=" + challenge + "-" + LoginSaltPlain());
                secrets.push_back(digest);
                std::transform(digest.begin(), digest.end(), digest.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                secrets.push_back(digest);
            }
    }
    for (const std::string& secret : secrets) {
        ASSERT_GE(secret.size(), 6u);
        EXPECT_EQ(text.find(secret), std::string::npos) << "a secret in the log: " << secret;
    }
}

}  // namespace login_log_test
