// Dispatch of received messages and the login handshake (socket thread).
#pragma once

#include <cstdint>  // Required for: uint8_t
#include <string>   // Required for: std::string

void ProcessServerMessage(uint8_t type, uint8_t subtype, const std::string& payload);
void StartLogin();
