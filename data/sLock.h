// The program's mutex and its guards, written so that clang's thread-safety analysis can check
// them: a table says which lock guards it (GUARDED_BY), a function which lock its caller holds
// (REQUIRES), and a read or write without the lock is a build error in the clang build
// (-Wthread-safety -Werror). Other compilers see plain std::mutex wrappers.
// Pairs with every shared struct of the client and kestrava-server; docs/architecture.md, "Threads".
#pragma once

#include <condition_variable>  // Required for: UniqueLock::Wait
#include <mutex>               // Required for: std::mutex

#if defined(__clang__)
#define KESTRAVA_TSA(x) __attribute__((x))
#else
#define KESTRAVA_TSA(x)
#endif

#define CAPABILITY(x) KESTRAVA_TSA(capability(x))
#define SCOPED_CAPABILITY KESTRAVA_TSA(scoped_lockable)
#define GUARDED_BY(x) KESTRAVA_TSA(guarded_by(x))
#define PT_GUARDED_BY(x) KESTRAVA_TSA(pt_guarded_by(x))
#define REQUIRES(...) KESTRAVA_TSA(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) KESTRAVA_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KESTRAVA_TSA(release_capability(__VA_ARGS__))
#define EXCLUDES(...) KESTRAVA_TSA(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) KESTRAVA_TSA(lock_returned(x))
// For the few places the analysis cannot follow (a lock taken in one function and released in
// another through a callback); each use says why beside it.
#define NO_THREAD_SAFETY_ANALYSIS KESTRAVA_TSA(no_thread_safety_analysis)

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    // The standard's names, so std::unique_lock and std::scoped_lock take it too.
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() KESTRAVA_TSA(try_acquire_capability(true)) { return mutex_.try_lock(); }
    // Tells the analysis that the caller holds the lock where it cannot see that itself.
    void AssertHeld() const KESTRAVA_TSA(assert_capability(this)) {}
    std::mutex& Native() { return mutex_; }

private:
    std::mutex mutex_;
};

// Holds the lock for its scope, as std::lock_guard does.
class SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~LockGuard() RELEASE() { mutex_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Mutex& mutex_;
};

// Holds the lock for its scope and can wait on a condition variable, which releases the lock
// while it sleeps and takes it again before it returns.
class SCOPED_CAPABILITY UniqueLock {
public:
    explicit UniqueLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.Native()) {}
    ~UniqueLock() RELEASE() {}
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;
    template <class Predicate>
    void Wait(std::condition_variable& signal, Predicate done) {
        signal.wait(lock_, done);
    }
    template <class Duration, class Predicate>
    bool WaitFor(std::condition_variable& signal, Duration timeout, Predicate done) {
        return signal.wait_for(lock_, timeout, done);
    }
    // Until the timeout or a notification, whichever comes first.
    template <class Duration>
    void WaitFor(std::condition_variable& signal, Duration timeout) {
        signal.wait_for(lock_, timeout);
    }

private:
    std::unique_lock<std::mutex> lock_;
};
