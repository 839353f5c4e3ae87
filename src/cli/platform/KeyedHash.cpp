#include "cli/platform/KeyedHash.hpp"

#include "cli/platform/io/InterruptedCall.hpp"

#include <bit>
#include <chrono>
#include <cstring>
#include <sys/random.h>
#include <unistd.h>

namespace cli::platform {

namespace {

constexpr std::uint64_t rotateLeft(std::uint64_t value, int bits) noexcept {
  return (value << bits) | (value >> (64 - bits));
}

/// The four words of SipHash's state and its one mixing round.
struct SipState {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  void round() noexcept {
    v0 += v1;
    v1 = rotateLeft(v1, 13);
    v1 ^= v0;
    v0 = rotateLeft(v0, 32);
    v2 += v3;
    v3 = rotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotateLeft(v1, 17);
    v1 ^= v2;
    v2 = rotateLeft(v2, 32);
  }

  void absorb(std::uint64_t word) noexcept {
    v3 ^= word;
    round();
    round();
    v0 ^= word;
  }
};

/// Up to 8 bytes from `data` as a little-endian word, whatever the machine's byte order.
std::uint64_t littleEndianWord(const char *data, std::size_t size) noexcept {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (size != 0) { // an empty view may hold no pointer at all
      std::memcpy(&word, data, size);
    }
    return word;
  }
  for (std::size_t index = 0; index < size; ++index) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[index])) << (8 * index);
  }
  return word;
}

SipHashKey freshKey() noexcept {
  unsigned char bytes[16] = {};
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = io::retryInterrupted([&] { return getrandom(bytes + filled, sizeof bytes - filled, 0); });
    if (got <= 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  SipHashKey key{littleEndianWord(reinterpret_cast<const char *>(bytes), 8),
                 littleEndianWord(reinterpret_cast<const char *>(bytes) + 8, 8)};
  if (filled < sizeof bytes) {
    // A kernel without getrandom, or a read of it interrupted again and again: the clock, the process id and where the
    // stack landed still differ from run to run and are not seen by the other end; the tables stay correct whatever the
    // key.
    key.low ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    key.high ^= (static_cast<std::uint64_t>(getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&key);
  }
  return key;
}

} // namespace

std::uint64_t sipHash24(std::string_view bytes, const SipHashKey &key) noexcept {
  SipState state{key.low ^ 0x736f6d6570736575ULL, key.high ^ 0x646f72616e646f6dULL, key.low ^ 0x6c7967656e657261ULL,
                 key.high ^ 0x7465646279746573ULL};
  const std::size_t whole = bytes.size() - bytes.size() % 8;
  for (std::size_t offset = 0; offset < whole; offset += 8) {
    state.absorb(littleEndianWord(bytes.data() + offset, 8));
  }
  const std::uint64_t last = littleEndianWord(bytes.data() + whole, bytes.size() - whole) |
                             (static_cast<std::uint64_t>(bytes.size() & 0xFFU) << 56);
  state.absorb(last);
  state.v2 ^= 0xFFU;
  for (int round = 0; round < 4; ++round) {
    state.round();
  }
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

const SipHashKey &runHashKey() noexcept {
  static const SipHashKey key = freshKey();
  return key;
}

} // namespace cli::platform
