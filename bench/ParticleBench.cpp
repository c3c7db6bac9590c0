// Particle motion: particles per millisecond through an emitter's update step (motion, gravity,
// friction, colour and size keys, spin, custom force) on a full 8,192-particle emitter, against a
// plain loop doing the same motion and keys over a flat array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"

using namespace Velmora::EngineCore;

namespace {

const u32 kParticleCount = 8192;
const float kTimeStep = 1.0f / 60.0f;

// A system whose particles all live long, fall, slow down, spin and change colour and size.
GFXParticleSystem* MakeSystem() {
    GFXParticleSystem* system = nullptr;
    GFXParticleSystem::Create(&system);
    system->SetSystemUseSynchronousUpdate(true);
    system->SetParticleMaxCount(kParticleCount);
    // All particles are alive from the start and the generation rate is 0, so the load is a full
    // list with no births during the run.
    system->SetParticleInitialyAlive(1.0f);
    system->SetParticleGenerationRate(0.0f);
    system->SetParticleLifeTime(1.0f);
    system->SetParticleGravity(0.5f);
    system->SetParticleFriction(0.2f);
    system->SetParticleRotationSpeed(0.5f);
    return system;
}

void BM_ParticleEmitterUpdate(benchmark::State& state) {
    Math::SetRandomSeed(7);
    GFXParticleSystem* system = MakeSystem();
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(system);
    // Ages barely grow, so the list stays full however long the run.
    emitter.SetLifeTimeFactor(1e6f);
    emitter.SetCustomForce(Vector3(0.1f, 0.0f, 0.0f));
    emitter.SetUseCustomForce(true);
    // These frames fill the emitter before timing. The loop then calls UpdateParticles directly,
    // which leaves the rest of RunOneFrame out of the figure.
    emitter.RunOneFrame(kTimeStep, false, nullptr);
    emitter.RunOneFrame(kTimeStep, false, nullptr);
    // The rate below multiplies by kParticleCount, so it would be wrong for a list that is not
    // full.
    if (emitter.GetBackParticleCount() != kParticleCount) state.SkipWithError("the emitter is not full");
    for (auto _ : state) {
        emitter.UpdateParticles(kTimeStep, false);
        benchmark::DoNotOptimize(emitter.GetBackParticles());
    }
    // kIsRate divides by the elapsed seconds, and the 1000 turns that into milliseconds: 100
    // passes in 0.1 s give 819.2 / 0.1 = 8,192 particles per ms.
    state.counters["particles_per_ms"] =
        benchmark::Counter(state.iterations() * double(kParticleCount) / 1000.0, benchmark::Counter::kIsRate);
    // The emitter is a local that outlives the Release below, so it lets go of the system first.
    emitter.SetParticleSystem(nullptr);
    system->Release();
}
BENCHMARK(BM_ParticleEmitterUpdate);

// The same particle fields and step, written plainly.
struct PlainParticle {
    float age, px, py, pz, size;
    u32 color;
    float vx, vy, vz;
    u8 life;
    s8 gravity;
    u16 angle;
    s8 spin;
    u8 sizeFactor, forceFactor;
};

// Blends each 8-bit channel on its own, with w from 0 (all a) to 255 (all b). Signed ints allow a
// falling channel: 0xFF to 0x22 at w = 127 gives 255 - 110 = 145.
u32 PlainBlend(u32 a, u32 b, int w) {
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int from = (a >> shift) & 0xFF, to = (b >> shift) & 0xFF;
        out |= u32(from + (to - from) * w / 255) << shift;
    }
    return out;
}

void BM_ParticlePlainLoop(benchmark::State& state) {
    std::vector<PlainParticle> particles(kParticleCount);
    std::srand(7);
    for (PlainParticle& p : particles) {
        // Values follow the order of the fields. The sideways speed is a whole number from -8 to
        // 7, and the spin runs at full magnitude in either direction.
        p = PlainParticle{0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0xFFFF22FFu, float(std::rand() % 16 - 8), 4.0f, 1.0f,
                          255, 63, 0, s8(std::rand() % 2 ? 127 : -127), 255, 255};
    }
    const u32 colors[4] = {0xFFFF22FFu, 0xFF2222FFu, 0x222222FFu, 0u};
    const float sizes[4] = {0.1f, 1.0f, 0.5f, 0.0f};
    // The keys split a life into three parts: with life 255 the bounds f1 and f2 are 85 and 170.
    const float t1 = 85 / 255.0f, t2 = 170 / 255.0f, dt = kTimeStep;
    // 25 / 127 is about 0.2, the emitter's friction. The 1e6 mirrors its life time factor, so age
    // grows by only about 1.3e-7 per step.
    const float friction = 25 / 127.0f * dt * 16.0f, ageStep = 8.0f * dt / 1e6f;
    const float spinStep = float(u32(127 / 255.0f * 65535.0f)) / 127.0f * dt, force = 0.1f;
    for (auto _ : state) {
        for (PlainParticle& p : particles) {
            p.age += ageStep;
            // Position moves with the velocity from the previous step; gravity, friction and force
            // change it afterwards. Reordering these would change the motion.
            p.px += p.vx * dt;
            p.py += p.vy * dt;
            p.pz += p.vz * dt;
            p.vy += p.gravity * dt * -0.03125f;
            const float damping = p.age / p.life * friction;
            p.vx -= p.vx * damping;
            p.vy -= p.vy * damping;
            p.vz -= p.vz * damping;
            const float f1 = t1 * p.life, f2 = t2 * p.life;
            int key = 0;
            float u;
            if (p.age < f1) {
                u = p.age / f1;
            } else if (p.age < f2) {
                key = 1;
                // The small term keeps the division defined when two keys fall together.
                u = (p.age - f1) / (f2 - f1 + 1e-6f);
            } else {
                key = 2;
                u = (p.age - f2) / (p.life - f2 + 1e-6f);
            }
            // At the ends of a part the key colour is copied without blending. Here u = age / 85,
            // so it takes roughly 640 passes to exceed 1e-6, and the blend is paid for only after
            // that.
            p.color = u < 1e-6f ? colors[key] : (u > 0.999999f ? colors[key + 1] : PlainBlend(colors[key], colors[key + 1], int(255 * u)));
            p.size = (sizes[key] + u * (sizes[key + 1] - sizes[key])) * p.sizeFactor / 255.0f;
            // A full spin of 127 gives 543 units per step. The minimum of 1 keeps a slow spin from
            // being rounded down to a standstill.
            u32 delta = u32(std::fabs(float(p.spin)) * spinStep);
            if (delta == 0) delta = 1;
            delta %= 65535;
            // Turning back adds 65535 before subtracting, so the unsigned value never drops below
            // zero: angle 0 with delta 543 becomes 64992.
            p.angle = u16(p.spin > 0 ? (p.angle + delta) % 65535 : (p.angle + 65535 - delta) % 65535);
            p.vx += force * (p.forceFactor / 255.0f * dt);
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.counters["particles_per_ms"] =
        benchmark::Counter(state.iterations() * double(kParticleCount) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticlePlainLoop);

}  // namespace
