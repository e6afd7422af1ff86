// CatalogTree.h - a device catalogue as an indented text tree, for people to read.
#ifndef KORUTIL_TOOLS_CATALOGTREE_H
#define KORUTIL_TOOLS_CATALOGTREE_H

#include "tools/CodePage.h"

#include <korutil/Device.h>

#include <string>

// One "key: value" line per field, nested tables indented under their parameter:
//
//   table: 1 device
//   device 0
//     name: Pump
//     ...
//     parameter 1: Speed
//       comment: rpm
//       type: (0..3000)
//       value: 1500
//
// Types and values are the library's own type and value texts; texts are shown in UTF-8
// from the code page `page`, with control characters as \xNN and a backslash as \\.
// `indent` spaces go before every line.
std::string TableTree(DeviceTable& table, int indent, CodePage page);

#endif
