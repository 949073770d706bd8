// The digest that answers a login challenge, for the client, kestrava-server and the wire tools
// alike (the reply that carries it is msg::kLoginReply in sMessages.h). Header-only: the server
// links only the wire library, which has MD5String but not the rest of net/.
#pragma once

#include <string>  // Required for: std::string

#include "data/sDataUnit.h"  // Required for: MD5String

// Letter case matters: the login and the password enter it as typed.
inline std::string LoginDigest(const std::string& login, const std::string& password, const std::string& challenge,
                               const std::string& salt) {
    return MD5String(password + ":" + login + "=" + challenge + "-" + salt);
}
