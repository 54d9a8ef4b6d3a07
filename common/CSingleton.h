#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// One process-wide instance of T, created on first use from any thread.
// T derives from CSingleton<T> and has a default constructor.
template <class T>
class CSingleton
{
public:
    virtual ~CSingleton() = default;

    static T& Instance()
    {
        if (!sCreated) {
            std::lock_guard<std::mutex> lock(sMutex);
            if (!sCreated) {
                sInstance.reset(new T());
                sCreated = true;
            }
        }
        return *sInstance;
    }

    // Whether the instance exists; another thread may create or destroy it next.
    static bool Created() { return sCreated; }

    static void Destroy()
    {
        if (sCreated) {
            std::lock_guard<std::mutex> lock(sMutex);
            if (sCreated) {
                sInstance.reset();
                sCreated = false;
            }
        }
    }

private:
    static inline std::unique_ptr<T> sInstance;
    static inline std::atomic<bool> sCreated{false};
    static inline std::mutex sMutex;
};
