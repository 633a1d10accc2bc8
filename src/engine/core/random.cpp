/*
 * Keeps one optional run seed and an epoch that rises with each change to it. Streams compare
 * their own epoch with it when their generator is asked for, so a change reaches them lazily,
 * without a list of streams.
 */
#include "engine/core/random.h"

namespace engine {
namespace {
struct RunSeed {
    std::optional<uint32_t> seed;
    uint64_t epoch = 1; // bumped by every change, so streams know to restart
};
RunSeed& State() {
    static RunSeed s;
    return s;
}

uint32_t Mix(uint32_t z) {
    // splitmix32 finaliser: neighbouring inputs give unrelated outputs.
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

uint32_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}
} // namespace

void SeedRandomStreams(uint32_t seed) {
    State().seed = seed;
    ++State().epoch;
}

void UnseedRandomStreams() {
    State().seed.reset();
    ++State().epoch;
}

std::optional<uint32_t> RandomStreamsSeed() {
    return State().seed;
}

uint32_t StreamSeed(std::string_view name, uint32_t own) {
    const auto& s = State().seed;
    if (!s) return own;
    // Each part is mixed before the XOR, so streams with similar names or neighbouring seeds still
    // start far apart. The sums wrap modulo 2^32.
    return Mix(*s + 0x9E3779B9u) ^ Mix(NameHash(name)) ^ Mix(own + 0x7F4A7C15u);
}

RandomStream::RandomStream(std::string name, Unseeded unseeded)
    : m_Name(std::move(name)), m_Unseeded(unseeded) {}

std::mt19937& RandomStream::Engine() {
    // A new stream holds epoch 0 and the shared one starts at 1, so the first call always seeds.
    if (m_Epoch != State().epoch) {
        m_Epoch = State().epoch;
        if (State().seed)
            m_Engine.seed(StreamSeed(m_Name, 0));
        else if (m_Unseeded == Unseeded::Entropy)
            m_Engine.seed(std::random_device{}());
        else
            m_Engine.seed(std::mt19937::default_seed);
    }
    return m_Engine;
}

void RandomStream::Seed(uint32_t seed) {
    // Taking the current epoch stops the next Engine() call from seeding over this.
    m_Epoch = State().epoch;
    m_Engine.seed(seed);
}

} // namespace engine
