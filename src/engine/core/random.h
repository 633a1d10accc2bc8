#pragma once
// Every random stream of the game and the engine goes through here, so one number given to a
// scripted run (`--seed N`) makes the whole run repeat: each stream then starts from that number
// mixed with its own name, and streams restart whenever a new number is given.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace engine {

/// Seeds every stream from `seed` from now on; streams already in use restart on their next draw.
void SeedRandomStreams(uint32_t seed);
/// Back to each stream's own start (fresh entropy or its fixed seed); streams restart on their next draw.
void UnseedRandomStreams();
/// The number given to SeedRandomStreams, if any.
std::optional<uint32_t> RandomStreamsSeed();
/// The seed a stream named `name` starts from: `own` when no run seed is set, else the run seed mixed
/// with the name and `own` (for things that carry their own seed, such as a particle system's).
uint32_t StreamSeed(std::string_view name, uint32_t own);

/// One named random stream (a std::mt19937) that follows the run seed.
class RandomStream {
public:
    /// How the stream starts while no run seed is set.
    enum class Unseeded {
        Entropy, ///< differs every run (questions a child must not learn by heart)
        Fixed,   ///< std::mt19937's default start: the same every run
    };
    RandomStream(std::string name, Unseeded unseeded);
    /// The generator, restarted first when the run seed changed since the last draw.
    std::mt19937& Engine();
    /// Restarts from `seed` (tests); kept until the run seed changes.
    void Seed(uint32_t seed);

private:
    std::string m_Name;
    Unseeded m_Unseeded;
    std::mt19937 m_Engine;
    uint64_t m_Epoch = 0; // 0: not started yet
};

} // namespace engine
