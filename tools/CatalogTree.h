// CatalogTree.h - a device catalogue as an indented text tree, for people to read.
#ifndef KORUTIL_TOOLS_CATALOGTREE_H
#define KORUTIL_TOOLS_CATALOGTREE_H

#include "tools/CodePage.h"
#include "tools/TextPieces.h"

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
//
// The text is handed to `sink` in pieces of about TextPieces::kPiece bytes, each ending at a
// line's end, so that the tree of a large catalogue is never held whole. True when every
// piece was taken; once the sink refuses one, nothing more is made or sent and the result
// is false.
bool TableTree(DeviceTable& table, int indent, CodePage page, const TextSink& sink);

// The same text whole, for callers that want it as one string.
std::string TableTree(DeviceTable& table, int indent, CodePage page);

#endif
