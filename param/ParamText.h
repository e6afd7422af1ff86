// ParamText.h - owned text copies of the parameter classes, through the library's heap table.
//
// An object may keep one short text in a room of its own (a small char array member): the
// text slot then points into the room and no heap block is used. Texts in a room are never
// released; the Room functions below tell the two kinds apart by the slot's address.
#ifndef KORUTIL_PARAM_PARAMTEXT_H
#define KORUTIL_PARAM_PARAMTEXT_H

#include <cstddef>

// A new copy of `text`, or null when `text` is null or no memory can be had.
char* KorParamCopyText(const char* text);
// A new copy of the `length` bytes at `text` and a zero byte; null without memory.
char* KorParamCopyText(const char* text, std::size_t length);

// Replaces the text of `slot` with a copy of `text` (null: no text), in `room` when it fits
// (`capacity` bytes, the zero byte included), else in a heap block. `text` may point into
// the current text. Returns false when a heap copy could not be made; the slot is then
// without text.
bool KorParamRoomSet(char*& slot, char* room, std::size_t capacity, const char* text);
bool KorParamRoomSet(char*& slot, char* room, std::size_t capacity, const char* text,
                     std::size_t length);
// Releases the text of `slot` (a heap block; nothing for a text in `room`); the slot is null.
void KorParamRoomFree(char*& slot, char* room);
// Exchanges the texts of two slots whose rooms are `a` and `b`, rooms included.
void KorParamRoomSwap(char*& slotA, char* a, char*& slotB, char* b, std::size_t capacity);
// Releases a copy from KorParamCopyText; null is ignored.
void KorParamFreeText(char* text);
// A one-byte empty text for getters that never return null. It is cleared on every call,
// since a caller may have written into it.
char* KorParamEmptyText();
// Compares two texts ignoring the case of ASCII letters only (no locale); 1 when equal.
int KorParamSameTextNoCase(const char* a, const char* b);

#endif
