// ParamText.h - owned text copies of the parameter classes, through the library's heap table.
#ifndef KORUTIL_PARAM_PARAMTEXT_H
#define KORUTIL_PARAM_PARAMTEXT_H

// A new copy of `text`, or null when `text` is null or no memory can be had.
char* KorParamCopyText(const char* text);
// Releases a copy from KorParamCopyText; null is ignored.
void KorParamFreeText(char* text);
// A one-byte empty text for getters that never return null. It is cleared on every call,
// since a caller may have written into it.
char* KorParamEmptyText();
// Compares two texts ignoring the case of ASCII letters only (no locale); 1 when equal.
int KorParamSameTextNoCase(const char* a, const char* b);

#endif
