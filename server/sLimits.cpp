// The log cut, the log's line budget and the guessing throttle of kestrava-server. Pairs with
// sLimits.h.
#include "server/sLimits.h"

#include <algorithm>  // Required for: std::min, std::max, std::find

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
    LockGuard guard(lock_);
    auto [it, added] = peers_.try_emplace(peer);
    Bucket& mine = it->second;
    if (added) {
        mine.tokens = peerBurst_;
        mine.atMs = nowMs;
    }
    Refill(mine, peerBurst_, peerPerSecond_, nowMs);
    Refill(all_, allBurst_, allPerSecond_, nowMs);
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

std::vector<std::pair<std::string, uint64_t>> LineBudget::TakeSkipped() {
    LockGuard guard(lock_);
    std::vector<std::pair<std::string, uint64_t>> untold;
    for (auto& [peer, bucket] : peers_) {
        if (bucket.skipped == 0) continue;
        untold.emplace_back(peer, bucket.skipped);
        bucket.skipped = 0;
    }
    return untold;
}

void LineBudget::Prune(int64_t nowMs) {
    LockGuard guard(lock_);
    for (auto it = peers_.begin(); it != peers_.end();) {
        Refill(it->second, peerBurst_, peerPerSecond_, nowMs);
        // A full bucket with nothing untold is the state of an address never seen.
        if (it->second.tokens >= peerBurst_ && it->second.skipped == 0)
            it = peers_.erase(it);
        else
            ++it;
    }
}

size_t LineBudget::Tracked() const {
    LockGuard guard(lock_);
    return peers_.size();
}

// An account remembers this many addresses it was logged into from.
constexpr size_t kKnownAddresses = 8;
// An account follows the attempts outside its turns of at most this many addresses at once; past
// them a new address takes turns (a flood from thousands of addresses gains no more).
constexpr size_t kMaxLanes = 4096;

GuessThrottle::GuessThrottle(uint32_t freeAttempts, uint32_t firstDelayMs, uint32_t ceilingMs, uint32_t intervalMs,
                             uint32_t queueMs, uint32_t forgetMs, uint32_t promptMs, uint32_t allowance,
                             uint32_t allowanceMs)
    : freeAttempts_(freeAttempts), firstDelayMs_(firstDelayMs), ceilingMs_(ceilingMs), intervalMs_(intervalMs),
      queueMs_(queueMs), forgetMs_(forgetMs), promptMs_(promptMs), allowance_(allowance), allowanceMs_(allowanceMs) {}

GuessThrottle::Lane* GuessThrottle::LaneOf(AccountTurns& turns, const std::string& peer, int64_t nowMs) {
    auto it = turns.lanes.find(peer);
    if (it == turns.lanes.end()) {
        if (turns.lanes.size() >= kMaxLanes)
            std::erase_if(turns.lanes, [&](const auto& lane) { return nowMs - lane.second.sinceMs >= allowanceMs_; });
        if (turns.lanes.size() >= kMaxLanes) return nullptr;
        it = turns.lanes.emplace(peer, Lane{0, nowMs, false}).first;
    } else if (nowMs - it->second.sinceMs >= allowanceMs_) {
        it->second = Lane{0, nowMs, false};
    }
    return &it->second;
}

void GuessThrottle::AddAccounts(const std::vector<std::string>& accounts) {
    LockGuard guard(lock_);
    for (const std::string& account : accounts) accounts_[account].known.reserve(kKnownAddresses + 1);
}

int64_t GuessThrottle::Turn(const std::string& account, const std::string& peer, int64_t nowMs) {
    LockGuard guard(lock_);
    const auto it = accounts_.find(account);
    if (it == accounts_.end()) return 0;
    AccountTurns& turns = it->second;
    if (turns.attempts > 0 && nowMs - turns.lastMs > forgetMs_) turns.attempts = 0;
    turns.lastMs = nowMs;
    if (std::find(turns.known.begin(), turns.known.end(), peer) != turns.known.end()) return 0;
    // Counted when taken, not when refused: attempts in flight together share the free ones.
    if (turns.attempts < freeAttempts_ || intervalMs_ == 0) {
        ++turns.attempts;
        return 0;
    }
    const int64_t turn = std::max(nowMs, turns.nextTurnMs);
    if (promptMs_ != 0 && turn - nowMs > promptMs_) {
        // Guessers keep the queue long: an address that has not guessed wrong is answered now.
        Lane* lane = LaneOf(turns, peer, nowMs);
        if (lane != nullptr && !lane->guessed && lane->used < allowance_) {
            ++lane->used;
            return 0;
        }
    }
    if (turn - nowMs > queueMs_) return -1;
    if (turns.attempts < 1000000) ++turns.attempts;
    turns.nextTurnMs = turn + intervalMs_;
    return turn - nowMs;
}

int64_t GuessThrottle::Failed(const std::string& account, const std::string& peer, int64_t nowMs) {
    LockGuard guard(lock_);
    if (!account.empty()) {
        // A wrong digest from a known address: it takes turns again, as any other.
        auto it = accounts_.find(account);
        if (it != accounts_.end()) {
            std::erase(it->second.known, peer);
            if (promptMs_ != 0)
                if (Lane* lane = LaneOf(it->second, peer, nowMs)) lane->guessed = true;
        }
    }
    PeerCount& count = peers_[peer];
    if (count.failures > 0 && nowMs - count.lastMs > forgetMs_) count.failures = 0;
    if (count.failures < 1000000) ++count.failures;
    count.lastMs = nowMs;
    if (count.failures <= freeAttempts_ || firstDelayMs_ == 0) return 0;
    int64_t delay = firstDelayMs_;
    for (uint32_t n = freeAttempts_ + 1; n < count.failures && delay < ceilingMs_; ++n) delay *= 2;
    return std::min<int64_t>(delay, ceilingMs_);
}

void GuessThrottle::Succeeded(const std::string& account, const std::string& peer) {
    LockGuard guard(lock_);
    peers_.erase(peer);
    const auto it = accounts_.find(account);
    if (it == accounts_.end()) return;
    // The account's count stays: a player who logs in while others guess gives them no free attempts.
    AccountTurns& turns = it->second;
    turns.lanes.erase(peer);  // it takes no turns now
    std::erase(turns.known, peer);
    turns.known.push_back(peer);
    if (turns.known.size() > kKnownAddresses) turns.known.erase(turns.known.begin());
}

void GuessThrottle::Prune(int64_t nowMs) {
    LockGuard guard(lock_);
    std::erase_if(peers_, [&](const auto& entry) { return nowMs - entry.second.lastMs > forgetMs_; });
    // The accounts are those of the accounts file, kept for good; what they count is forgotten.
    for (auto& [account, turns] : accounts_) {
        if (nowMs - turns.lastMs > forgetMs_ && nowMs >= turns.nextTurnMs) turns.attempts = 0;
        std::erase_if(turns.lanes, [&](const auto& lane) { return nowMs - lane.second.sinceMs >= allowanceMs_; });
    }
}

size_t GuessThrottle::Tracked() const {
    LockGuard guard(lock_);
    size_t counting = peers_.size();
    for (const auto& [account, turns] : accounts_) counting += (turns.attempts > 0 ? 1 : 0) + turns.lanes.size();
    return counting;
}

}  // namespace server
