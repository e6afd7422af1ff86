// SerDevKey.h - the scrambling key of the serialization devices.
//
// With encoding on, the byte at stream position p is stored as plain XOR key[255 - p % 256].
// The same step scrambles and unscrambles. Every program that reads or writes encoded
// streams must use this very table: changing one value makes every stored stream unreadable.
#ifndef KORUTIL_SERDEV_SERDEVKEY_H
#define KORUTIL_SERDEV_SERDEVKEY_H

#include <cstddef>
#include <cstdint>

// The 256 key bytes, none of them zero, so a scrambled byte always differs from its plain one.
extern const unsigned char g_korSerDevKey[256];

// The key byte of stream position `position`.
inline unsigned char KorSerDevKeyAt(uint32_t position) {
  return g_korSerDevKey[255 - (position & 0xFF)];
}

// Combines the `count` bytes at `data`, lying at stream positions `position` onward, with
// their key bytes, in place.
void KorSerDevScramble(char* data, std::size_t count, uint32_t position);

// Writes the `count` bytes of `source`, combined with the key bytes of positions `position`
// onward, to `target`. The two ranges must not overlap unless they are the same.
void KorSerDevScrambleCopy(char* target, const char* source, std::size_t count, uint32_t position);

// Copies `count` bytes from `source` to `target`, which may overlap, as if through a
// buffer: combined with the key bytes of positions `position` onward when `encoding` is set,
// a plain copy otherwise. The one path every memory transfer of the devices takes, in
// either direction (a caller may write into a fixed-memory device from its own block).
void KorSerDevCopy(char* target, const char* source, std::size_t count, uint32_t position,
                   int encoding);

// The position of the first CR at or after `from` whose next byte is an LF, both before
// `defined` and compared in plain form (the data are stored scrambled when `encoding` is
// set, and their first byte lies at stream position 0); `defined` when there is none.
int32_t KorSerDevFindRecordEnd(const char* data, int32_t from, int32_t defined, int encoding);
// The same search without vector compares (memchr, over unscrambled windows when encoded):
// what targets without SSE2 use, and what finishes the last few bytes on those with it.
int32_t KorSerDevFindRecordEndPortable(const char* data, int32_t from, int32_t defined,
                                       int encoding);

#endif
