// Movie player thread: the registry and the pass over the playing movies.
#include "EngineCore/HighLevel/Movie/MOVPlayerThread.h"

#include <unistd.h>

#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kHeldMovies = 32;
}  // namespace

MOVPlayerThread::MOVPlayerThread() : bStopping(false) {
    SetName("MOVPlayerThread");
    SetProcessor(4);
    aRegistry.Grow(kHeldMovies);
}

MOVPlayerThread::~MOVPlayerThread() {
    SetWantStop();
    while (IsRunning()) usleep(1000);
    aRegistry.RemoveAll(true);
}

void MOVPlayerThread::RegisterMovie(MOVMovie* movie) {
    if (!movie) return;
    Thread::ScopedLock lock(oRegistryLock);
    if (aRegistry.Find(movie) == kInvalidIndex) aRegistry.Add(movie);
    // A thread that found the registry empty is ending: wait for it and start a new one, so that
    // this movie is not left without a thread.
    if (bStopping.load()) {
        while (IsRunning()) usleep(1000);
        bStopping.store(false);
    }
    if (!IsRunning() && !Start()) Log::Warning(Log::kCategorySound, "MOVPlayerThread could not start");
}

void MOVPlayerThread::UnregisterMovie(MOVMovie* movie) {
    Thread::ScopedLock lock(oRegistryLock);
    const u32 index = aRegistry.Find(movie);
    if (index != kInvalidIndex) aRegistry.RemoveAt(index);
}

bool MOVPlayerThread::IsMovieRegistered(MOVMovie* movie) {
    Thread::ScopedLock lock(oRegistryLock);
    return aRegistry.Find(movie) != kInvalidIndex;
}

u32 MOVPlayerThread::GetMovieCount() {
    Thread::ScopedLock lock(oRegistryLock);
    return aRegistry.GetCount();
}

int MOVPlayerThread::Run() {
    if (GetWantStop()) return 0;
    Timer timer;
    timer.Reset();
    while (!GetWantStop()) {
        timer.Update();
        const float dt = timer.GetElapsed();
        timer.Reset();
        RunOneFrame(dt);
        usleep(1000);
        CheckWantPause();
    }
    return 0;
}

bool MOVPlayerThread::RunOneFrame(float dt) {
    Thread::ScopedLock lock(oRegistryLock);
    // The decision to stop is taken under the lock, so that a registration sees it.
    if (aRegistry.IsEmpty()) {
        bStopping.store(true);
        SetWantStop();
        return false;
    }
    const u32 held = MOVMovie::kFlagPaused | MOVMovie::kFlagStopRequested | MOVMovie::kFlagStarved;
    for (MOVMovie* movie : aRegistry) {
        if (!(movie->GetFrameRate() > 0.0f)) continue;
        if (!(movie->GetFlags() & held)) {
            if (movie->TryLock()) {
                movie->fClock.store(movie->fClock.load() + dt);
                movie->BufferAndDecodeAudio();
                movie->BufferFrame();
                movie->DecodeFrame();
                movie->Unlock();
                continue;
            }
        }
        if (!(movie->GetFlags() & MOVMovie::kFlagStarved) || !movie->TryLock()) continue;
        // Starved: keep buffering, with the clock held, until enough has arrived.
        movie->BufferFrame();
        movie->BufferAndDecodeAudio();
        if (movie->fClock.load() <= movie->fVideoTime.load() && movie->GetBufferringProgress() > 0.5f) {
            movie->fAudioTime = movie->fVideoTime.load();
            movie->ClearFlags(MOVMovie::kFlagStarved);
        }
        movie->Unlock();
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
