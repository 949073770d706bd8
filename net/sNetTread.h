// The server link: frame format, SendCommand and the socket thread.
#pragma once

#include <atomic>   // Required for: TrafficBytes
#include <cstdint>  // Required for: uint8_t, int32_t
#include <string>   // Required for: std::string

extern std::atomic<int32_t> TrafficBytes;  // bytes sent plus received, headers included
constexpr uint16_t kServerPort = 443;

void SendCommand(uint8_t type, uint8_t subtype, const std::string& payload);
void StartSocketThread();
void ConnectionLost();
