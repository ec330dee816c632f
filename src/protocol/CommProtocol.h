// The protocol engine: frame encoding and validation, and the transaction
// (send, wait, parse, retry) with its statistics.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "protocol/CommStats.h"
#include "protocol/ProtocolOwner.h"

namespace zelvan {

// ParseResponse results. The transaction only tells 0 from the rest.
inline constexpr int kParseOk = 0;
inline constexpr int kParseNoFrame = 1;
inline constexpr int kParseBadVersion = 1;
inline constexpr int kParseBadChecksum = 2;
inline constexpr int kParseBadReturnCode = 4;
inline constexpr int kParseBadLength = 4;  // also a frame under 18 characters
inline constexpr int kParseBadDeviceType = 6;

inline constexpr int kMaxAttempts = 4;
inline constexpr int kRequestBufferSize = 60;
inline constexpr int kCollectBufferSize = 1000;

inline constexpr uint8_t kSoi = 0x7E;
inline constexpr uint8_t kEoi = 0x0D;
inline constexpr uint8_t kProtocolVersion = 0x21;
inline constexpr uint8_t kDeviceType = 0x60;

class CommProtocol {
 public:
  explicit CommProtocol(ProtocolOwner& owner);

  // Codec primitives (uppercase on the wire).
  static uint16_t ByteToHexPair(uint8_t b);
  static uint8_t HexPairToByte(uint8_t high, uint8_t low);
  static uint32_t MakeLength(uint32_t lenid);
  static uint32_t Checksum(const uint8_t* chars, uint8_t count);

  // Encodes the request for cid2 from the owner's records, writes, logs and
  // counts it.
  void BuildRequest(uint8_t cid2);
  // Takes the first complete frame from the ring buffer and validates it;
  // 0 when valid (INFO stored and decoded), a non-zero code otherwise.
  int ParseResponse(uint8_t cid2);

  // One command, up to four attempts: 0 answered, 1 all attempts failed.
  // The caller makes sure only one transaction runs at a time.
  int Transact(uint8_t cid2);
  // max(1500000 / baud, 500) ms; a non-positive rate gives 500.
  static int WaitTimeMs(int baudRate);

  void CountSent();
  void CountAnswered();
  void UpdateStats();
  // Waits for a count being shown to finish, running `serve` meanwhile
  // (the window that shows it may be the waiting thread).
  void ClearStats(const std::function<void()>& serve = {});
  CommStats StatsSnapshot();

 private:
  // Takes bytes up to the first complete frame into `frame`; false when no
  // frame completed with the bytes at hand.
  bool CollectFrame(uint8_t* frame, int& length);
  int CheckFrame(const uint8_t* frame, int length, uint8_t cid2);
  void StoreInfo(const uint8_t* frame, int lenid, uint8_t cid2);
  int ReportNoFrame();

  ProtocolOwner& owner_;
  std::mutex statsMutex_;  // the counts; never held across an owner call
  // Held from a count's change until it has been shown (and its Fail line
  // written), so a clear comes before or after, never in between.
  std::mutex displayMutex_;
};

}  // namespace zelvan
