// ImageBytes.h - byte-image helpers shared by the tests of storable classes.
#ifndef KORUTIL_TESTS_IMAGEBYTES_H
#define KORUTIL_TESTS_IMAGEBYTES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The interface takes char*; the library copies what it is given and never writes into it.
inline char* T(const char* text) { return const_cast<char*>(text); }

// "0A 00 61" (spaces and commas ignored) as bytes.
inline Bytes Hex(const char* text) {
  Bytes out;
  int high = -1;
  for (const char* p = text; *p; ++p) {
    int v;
    if (*p >= '0' && *p <= '9')
      v = *p - '0';
    else if (*p >= 'A' && *p <= 'F')
      v = *p - 'A' + 10;
    else if (*p >= 'a' && *p <= 'f')
      v = *p - 'a' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<unsigned char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ShowBytes(const Bytes& bytes) {
  std::string out;
  char cell[4];
  for (unsigned char b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    out += cell;
  }
  return out;
}

// Saves through the object's own Save and checks that it wrote exactly GetSize() bytes.
template <typename Storable>
Bytes SaveImage(Storable& object, int swap) {
  Bytes image(object.GetSize() + 8, 0xCC);
  unsigned char* end = object.Save(image.data(), swap);
  const std::size_t written = static_cast<std::size_t>(end - image.data());
  if (written != object.GetSize())
    ADD_FAILURE() << "wrote " << written << " of " << object.GetSize();
  for (std::size_t i = object.GetSize(); i < image.size(); ++i)
    if (image[i] != 0xCC) ADD_FAILURE() << "wrote past GetSize() at " << i;
  image.resize(object.GetSize());
  return image;
}

#endif
