#pragma once
// The reversible mapping between the bytes of a document (code page 936) and the text
// that the pane shows.
//
// bytes -> pane: a character of the code page shows as itself; CR LF is a line break
// ('\n'); every other byte (a lone CR or LF, another control byte, a byte that starts
// no valid character) shows as a stand-in that stands for exactly that byte. The
// stand-ins are Control Pictures (U+2400 + byte, U+2421 for DEL) for control bytes and
// Braille Patterns (U+2800 + byte) for the rest.
//
// pane -> bytes: the reverse. Every string of bytes, zero bytes included, survives the
// round trip unchanged.
//
// The pane's stand-ins come only from bytes: the code page holds none of those
// characters, so the same character typed or pasted is made "?" on its way in (see
// ReplaceUnencodable) and never reaches the pane as itself. What the pane holds of
// them therefore always stands for a byte it was given.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace tevra::mbcs {

QString BytesToPane(std::string_view bytes);
std::string PaneToBytes(QStringView text);

// Typed or pasted text made fit for the pane: any line break ("\r\n", "\r", "\n",
// U+2028, U+2029) becomes '\n', a control character becomes its stand-in, and a
// character that the code page cannot hold becomes "?" (a surrogate pair is one "?"),
// a character that looks like one of the pane's stand-ins included.
QString ReplaceUnencodable(QStringView text);

// How many bytes the pane character stands for: 2 for a line break ('\n' or U+2029)
// and a double-byte character, 1 for everything else.
std::size_t PaneCharBytes(QChar ch);

// The stand-in for one byte, and the byte a stand-in stands for (-1 if ch is none).
QChar StandInFor(unsigned char byte);
int StandInByte(QChar ch);

}  // namespace tevra::mbcs
