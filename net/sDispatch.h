// Dispatch of received messages and the login handshake (socket thread). Pairs with sDispatch.cpp,
// the one file of net/ that reaches up: it hands each message to its handler in game/ or dialogs/.
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string

void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload);
void StartLogin();
// The connection has ended, or never came: back to the login screen, nothing busy.
void ConnectionLost();
