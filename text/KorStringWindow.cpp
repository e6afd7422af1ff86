// KorStringWindow.cpp - KorString texts taken from windows and list boxes, and text widths.
#include <korutil/KorString.h>

#include <cstring>

#include "platform/PlatformWindows.h"
#include "text/StringBlock.h"

int KorString::SetTextFromWindow(HWND window) {
  int length = KorPlatformWindows().textLength(window);
  if (static_cast<unsigned long long>(length) > kKorStringMaxLength) length = 0;
  ReAlloc(length, 1);
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  text[0] = 0;  // a block kept from before must not show its old text if the read fails
  KorPlatformWindows().getText(window, text, length + 1);
  KorStringForgetLength(m_pBlock);
  return 1;
}

int KorString::SetTextFromListbox(HWND listBox) {
  const KorWindowOps& ops = KorPlatformWindows();
  const int count = ops.listCount(listBox);
  unsigned long long total = 0;
  for (int i = 0; i < count; ++i) {
    const int length = ops.itemLength(listBox, i);
    total += static_cast<unsigned long long>(length > 0 ? length : 0) + 2;
  }
  if (total > kKorStringMaxLength) total = 0;  // more than a string can hold: left empty
  ReAlloc(static_cast<long>(total), 1);
  if (!m_pBlock) return 1;

  char* text = GetStringData(m_pBlock);
  text[0] = 0;
  unsigned long long position = 0;
  for (int i = 0; i < count; ++i) {
    // Each item is cut to the room measured above, keeping two places for CR LF, so an
    // item that grew in the meantime cannot write past the block.
    const unsigned long long room = total - position;
    if (room < 2) break;
    int got = ops.itemText(listBox, i, text + position, static_cast<int>(room - 1));
    if (got < 0) got = 0;
    char* end = text + position + got;
    end[0] = '\r';
    end[1] = '\n';
    end[2] = 0;
    position += static_cast<unsigned long long>(got) + 2;
  }
  KorStringForgetLength(m_pBlock);  // an item may hold fewer characters than it reported
  return 1;
}

int KorString::SetTextFromLBIndex(HWND listBox, int index) {
  const KorWindowOps& ops = KorPlatformWindows();
  if (index < 0) index = ops.currentSelection(listBox);
  if (index < 0) {
    Alloc(0, 0, 1);
    return 0;
  }
  int length = ops.itemLength(listBox, index);  // an error counts as an empty item
  if (static_cast<unsigned long long>(length) > kKorStringMaxLength) length = 0;
  ReAlloc(length, 1);
  if (!m_pBlock) return 1;
  char* text = GetStringData(m_pBlock);
  int got = ops.itemText(listBox, index, text, length + 1);
  text[got > 0 ? got : 0] = 0;
  KorStringForgetLength(m_pBlock);
  return 1;
}

int KorString::HSize(HDC dc) {
  if (!m_pBlock) return 0;
  const char* text = GetStringData(m_pBlock);
  int width = 0;
  // A failed measurement gives 0, like a string without block.
  const int length = static_cast<int>(KorStringLength(m_pBlock));
  if (!KorPlatformWindows().textExtent(dc, text, length, &width)) return 0;
  return width;
}
