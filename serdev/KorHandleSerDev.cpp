// KorHandleSerDev.cpp - the growable in-memory stream, starting with a 4-byte block.
#include <korutil/KorSerDev.h>

#include "serdev/SerDevStore.h"

KorHandleSerDev::KorHandleSerDev() {
  m_pStore = KorSerDevNewHeapStore(4);
  m_status = m_pStore ? SDERR_OK : SDERR_IO;
}

KorHandleSerDev::KorHandleSerDev(const KorHandleSerDev& other) : KorHeapSerDev(other) {}

KorHandleSerDev& KorHandleSerDev::operator=(const KorHandleSerDev& other) {
  KorHeapSerDev::operator=(other);
  return *this;
}

KorHandleSerDev::~KorHandleSerDev() {}
