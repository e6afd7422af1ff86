// StreamReadFuzz.cpp - libFuzzer target for reading untrusted streams through the devices.
//
// The input's first bytes choose the encoding, a record-buffer size and the sequence of
// reads; the rest is the stream, held by a fixed-memory device and by a global-memory
// device. Text records, long and short string records and raw blocks are read in turn until
// the stream ends. No read may crash, write past its buffer or read past the stream.
#include <korutil/KorSerDev.h>
#include <korutil/KorString.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads from `device` as `plan` says until the stream ends or the plan runs out.
void ReadAll(KorSerDev& device, const std::vector<uint8_t>& plan, long recordSize) {
  std::vector<char> record(static_cast<std::size_t>(recordSize) + 1);
  KorString text;
  for (std::size_t step = 0; step < plan.size() && step < 64; ++step) {
    switch (plan[step] % 4) {
      case 0: {
        // The buffer is one byte larger than announced: a write into it is caught below.
        record[static_cast<std::size_t>(recordSize)] = '\x5A';
        device.GetString(record.data(), recordSize);
        if (record[static_cast<std::size_t>(recordSize)] != '\x5A') std::abort();
        break;
      }
      case 1:
        text.SetTextFromSerDev(&device);
        break;
      case 2:
        text.SetShortTextFromSerDev(&device);
        break;
      default:
        text.SetText(&device, plan[step] / 4);
        break;
    }
    if (device.GetStatus() == SDERR_EOF) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int encoding = data[0] & 1;
  const long recordSize = 1 + data[1] % 64;
  const std::size_t planLength = data[2] % 16;
  if (size < 3 + planLength) return 0;
  const std::vector<uint8_t> plan(data + 3, data + 3 + planLength);
  std::vector<char> stream(data + 3 + planLength, data + size);

  KorMemSerDev memory(stream.data(), static_cast<long>(stream.size()), static_cast<long>(stream.size()));
  memory.SetEncoding(encoding);
  ReadAll(memory, plan, recordSize);

  KorHandleSerDev handle;
  handle.PutBlock(stream.data(), static_cast<long>(stream.size()));
  handle.SetEncoding(encoding);
  ReadAll(handle, plan, recordSize);
  return 0;
}
