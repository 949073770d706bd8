// The log cut, the log's line budget and the guessing throttle of kestrava-server. Pairs with
// sLimits.h.
#include "server/sLimits.h"

#include <algorithm>  // Required for: std::min, std::max

namespace server {

std::string LogText(const std::string& text) {
    if (text.size() <= kLogTextBytes) return text;
    return text.substr(0, kLogTextBytes) + "...(" + std::to_string(text.size()) + " bytes)";
}

LineBudget::LineBudget(double peerBurst, double peerPerSecond, double allBurst, double allPerSecond)
    : peerBurst_(peerBurst), peerPerSecond_(peerPerSecond), allBurst_(allBurst), allPerSecond_(allPerSecond) {
    // The shared bucket starts full, and the time of -1 marks it as never refilled, so its first
    // Refill only stamps the clock and adds nothing.
    all_.tokens = allBurst_;
    all_.atMs = -1;
}

// Adds the tokens earned since the last call, up to `burst`: at 5 a second, 200 ms give 1 token. A
// `nowMs` older than the stamp adds nothing and leaves the stamp alone, so no stretch of time is
// paid twice.
void LineBudget::Refill(Bucket& bucket, double burst, double perSecond, int64_t nowMs) {
    if (bucket.atMs >= 0 && nowMs > bucket.atMs)
        bucket.tokens = std::min(burst, bucket.tokens + perSecond * static_cast<double>(nowMs - bucket.atMs) / 1000.0);
    bucket.atMs = std::max(bucket.atMs, nowMs);
}

bool LineBudget::Take(const std::string& peer, int64_t nowMs, uint64_t& skipped) {
    std::lock_guard<std::mutex> guard(lock_);
    auto [it, added] = peers_.try_emplace(peer);
    Bucket& mine = it->second;
    if (added) {
        mine.tokens = peerBurst_;
        mine.atMs = nowMs;
    }
    Refill(mine, peerBurst_, peerPerSecond_, nowMs);
    Refill(all_, allBurst_, allPerSecond_, nowMs);
    // Both buckets are checked before either is charged, so a peer that has used up its own takes
    // nothing from the shared one. On this path `skipped` is left as the caller set it.
    if (mine.tokens < 1 || all_.tokens < 1) {
        ++mine.skipped;
        return false;
    }
    mine.tokens -= 1;
    all_.tokens -= 1;
    skipped = mine.skipped;
    mine.skipped = 0;
    return true;
}

void LineBudget::Prune(int64_t nowMs) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = peers_.begin(); it != peers_.end();) {
        // Buckets fill only when touched, so an idle one must be brought up to date before it is
        // judged full.
        Refill(it->second, peerBurst_, peerPerSecond_, nowMs);
        // A full bucket with nothing untold is the state of an address never seen.
        if (it->second.tokens >= peerBurst_ && it->second.skipped == 0)
            it = peers_.erase(it);
        else
            ++it;
    }
}

size_t LineBudget::Tracked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return peers_.size();
}

GuessThrottle::GuessThrottle(uint32_t freeFailures, uint32_t firstDelayMs, uint32_t ceilingMs, uint32_t forgetMs)
    : freeFailures_(freeFailures), firstDelayMs_(firstDelayMs), ceilingMs_(ceilingMs), forgetMs_(forgetMs) {}

// The caller holds lock_. A count that has expired restarts, so this failure becomes its first;
// the cap keeps the number from wrapping to 0.
uint32_t GuessThrottle::Bump(std::map<std::string, Count>& counts, const std::string& key, int64_t nowMs) {
    Count& count = counts[key];
    if (count.failures > 0 && nowMs - count.lastMs > forgetMs_) count.failures = 0;
    if (count.failures < 1000000) ++count.failures;
    count.lastMs = nowMs;
    return count.failures;
}

int64_t GuessThrottle::Failed(const std::string& account, const std::string& peer, int64_t nowMs) {
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t failures = Bump(peers_, peer, nowMs);
    if (!account.empty()) failures = std::max(failures, Bump(accounts_, account, nowMs));
    if (failures <= freeFailures_ || firstDelayMs_ == 0) return 0;
    int64_t delay = firstDelayMs_;
    // With 3 free failures, a first delay of 500 and a ceiling of 3000, failures 4 to 7 wait 500,
    // 1000, 2000 and 3000 ms. Stopping at the ceiling keeps the loop short and the doubling from
    // overflowing.
    for (uint32_t n = freeFailures_ + 1; n < failures && delay < ceilingMs_; ++n) delay *= 2;
    return std::min<int64_t>(delay, ceilingMs_);
}

void GuessThrottle::Succeeded(const std::string& account, const std::string& peer) {
    std::lock_guard<std::mutex> guard(lock_);
    accounts_.erase(account);
    peers_.erase(peer);
}

void GuessThrottle::Prune(int64_t nowMs) {
    std::lock_guard<std::mutex> guard(lock_);
    // The same age test as in Bump, so dropping an entry changes no later delay.
    for (auto* counts : {&accounts_, &peers_})
        std::erase_if(*counts, [&](const auto& entry) { return nowMs - entry.second.lastMs > forgetMs_; });
}

size_t GuessThrottle::Tracked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return accounts_.size() + peers_.size();
}

}  // namespace server
