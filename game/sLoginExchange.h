// The login exchange: what a connection does to the program state, the answer to the challenge,
// the requests sent once the login is accepted, and the refusals shown to the player. Pairs with
// sLoginExchange.cpp; every function runs on the socket thread, wired to it by app/sWiring.cpp.
#pragma once

#include <string>  // Required for: std::string

// Link events (net/sDispatch.h): in game with "Login game.. Please wait.", or back to the login screen.
void OnLinkConnected();
void OnLinkLost();

// Message handlers, each taking the payload as received.
void AnswerLoginChallenge(const std::string& challenge);
void AcceptLogin(const std::string& payload);
void RefuseUnknownLogin(const std::string& payload);
void RefuseWrongDigest(const std::string& payload);
void RefuseBlockedLogin(const std::string& payload);
void DropOnAuthFailure(const std::string& payload);
void DropOnRepeatedAuth(const std::string& payload);
